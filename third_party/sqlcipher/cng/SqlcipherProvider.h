/*
** The engine's interface to a crypto provider, as the pinned SQLCipher 4.5.5
** amalgamation declares it inside sqlite3.c (its crypto.h and sqlcipher.h
** are folded into that file, so there is no header to include).
**
** The lines below are copies. PatchEngine.cmake checks them against the
** engine source on every build of the patched copy: the struct block must be
** the same text, and each #define and prototype must be a line of sqlite3.c.
** A newer amalgamation that changes any of them stops the build there, not
** at run time with calls through the wrong members.
*/
#ifndef QX_SQLCIPHER_PROVIDER_H
#define QX_SQLCIPHER_PROVIDER_H

#include <sqlite3.h>

#define SQLCIPHER_HMAC_SHA1 0
#define SQLCIPHER_HMAC_SHA256 1
#define SQLCIPHER_HMAC_SHA512 2

#define SQLCIPHER_PBKDF2_HMAC_SHA1 0
#define SQLCIPHER_PBKDF2_HMAC_SHA256 1
#define SQLCIPHER_PBKDF2_HMAC_SHA512 2

#define CIPHER_DECRYPT 0
#define CIPHER_ENCRYPT 1

#define SQLCIPHER_LOG_ERROR         0x01

typedef struct {
  int (*activate)(void *ctx);
  int (*deactivate)(void *ctx);
  const char* (*get_provider_name)(void *ctx);
  int (*add_random)(void *ctx, void *buffer, int length);
  int (*random)(void *ctx, void *buffer, int length);
  int (*hmac)(void *ctx, int algorithm, unsigned char *hmac_key, int key_sz, unsigned char *in, int in_sz, unsigned char *in2, int in2_sz, unsigned char *out);
  int (*kdf)(void *ctx, int algorithm, const unsigned char *pass, int pass_sz, unsigned char* salt, int salt_sz, int workfactor, int key_sz, unsigned char *key);
  int (*cipher)(void *ctx, int mode, unsigned char *key, int key_sz, unsigned char *iv, unsigned char *in, int in_sz, unsigned char *out);
  const char* (*get_cipher)(void *ctx);
  int (*get_key_sz)(void *ctx);
  int (*get_iv_sz)(void *ctx);
  int (*get_block_sz)(void *ctx);
  int (*get_hmac_sz)(void *ctx, int algorithm);
  int (*ctx_init)(void **ctx);
  int (*ctx_free)(void **ctx);
  int (*fips_status)(void *ctx);
  const char* (*get_provider_version)(void *ctx);
} sqlcipher_provider;

/* Writes to the engine's log (PRAGMA cipher_log, cipher_log_level). */
void sqlcipher_log(unsigned int tag, const char *message, ...);

#endif /* QX_SQLCIPHER_PROVIDER_H */
