/*
** The engine's crypto provider on Windows, over CNG (bcrypt.dll): AES-256-CBC
** without padding for the pages, HMAC-SHA1/256/512 for the page MACs, PBKDF2
** with the same hashes for the keys, and the system RNG for salts and IVs.
** The Windows build has no OpenSSL; this provider computes the same bytes as
** the OpenSSL one of the Linux build, so files move between the two as they
** are.
**
** sqlcipher_activate() installs it through the SQLCIPHER_CRYPTO_CUSTOM switch
** (crypto-custom.patch; CMakeLists.txt defines the switch as
** sqlcipher_cng_setup).
**
** A provider context belongs to one database's codec, and the engine works
** with a codec only under that database's mutex (or the shared b-tree's), so
** a context is never in two threads at once and needs no lock. Contexts share
** nothing but the system RNG and the version text, both safe across threads.
*/
#include <windows.h>
#include <bcrypt.h>

#include <stdio.h>
#include <string.h>

#include "SqlcipherProvider.h"

int sqlcipher_cng_setup(sqlcipher_provider *p);

#define CNG_KEY_SZ 32   /* AES-256 */
#define CNG_BLOCK_SZ 16 /* the AES block, which is also the size of the CBC IV */
#define CNG_HASH_COUNT 3
#define CNG_KEY_SLOTS 2

/* The engine numbers its PBKDF2 algorithms as its HMAC ones: one table serves both. */
_Static_assert(SQLCIPHER_PBKDF2_HMAC_SHA1 == SQLCIPHER_HMAC_SHA1 &&
               SQLCIPHER_PBKDF2_HMAC_SHA256 == SQLCIPHER_HMAC_SHA256 &&
               SQLCIPHER_PBKDF2_HMAC_SHA512 == SQLCIPHER_HMAC_SHA512,
               "the engine's PBKDF2 and HMAC algorithm numbers differ");

static const struct {
  LPCWSTR cng_name;
  const char *name;
  int digest_sz;
} kCngHashes[CNG_HASH_COUNT] = {
  [SQLCIPHER_HMAC_SHA1] = {BCRYPT_SHA1_ALGORITHM, "SHA1", 20},
  [SQLCIPHER_HMAC_SHA256] = {BCRYPT_SHA256_ALGORITHM, "SHA256", 32},
  [SQLCIPHER_HMAC_SHA512] = {BCRYPT_SHA512_ALGORITHM, "SHA512", 64},
};

/* An AES key object and a copy of the key bytes it was made from. */
typedef struct {
  BCRYPT_KEY_HANDLE handle; /* NULL while the slot is empty */
  unsigned char bytes[CNG_KEY_SZ];
} CngKeySlot;

typedef struct {
  /* AES in CBC mode, opened at the first page. */
  BCRYPT_ALG_HANDLE aes;
  /* HMAC providers by the engine's algorithm number, each opened at its first use. They serve hmac, and kdf as
     the pseudo-random function of PBKDF2. */
  BCRYPT_ALG_HANDLE hmac[CNG_HASH_COUNT];
  /* Key objects, kept because making one costs a key schedule and the engine passes the key with every page.
     Two slots: during a re-key the engine reads each page with the old key and writes it with the new one,
     through this same context. */
  CngKeySlot keys[CNG_KEY_SLOTS];
  int last_used; /* the slot that served last; a new key replaces the other one */
} CngContext;

static int cng_fail(const char *where, const char *call, NTSTATUS status) {
  sqlcipher_log(SQLCIPHER_LOG_ERROR, "cng %s: %s failed with NTSTATUS 0x%08lx", where, call,
                (unsigned long)status);
  return SQLITE_ERROR;
}

static int cng_refuse(const char *where, const char *why) {
  sqlcipher_log(SQLCIPHER_LOG_ERROR, "cng %s: %s", where, why);
  return SQLITE_ERROR;
}

/* Compares in constant time: how long it takes tells nothing about the key. */
static int cng_same_key(const unsigned char *a, const unsigned char *b) {
  unsigned char diff = 0;
  int i;
  for (i = 0; i < CNG_KEY_SZ; i++) diff |= (unsigned char)(a[i] ^ b[i]);
  return diff == 0;
}

static void cng_drop_key(CngKeySlot *slot) {
  if (slot->handle != NULL) BCryptDestroyKey(slot->handle);
  slot->handle = NULL;
  SecureZeroMemory(slot->bytes, sizeof(slot->bytes));
}

static int cng_open_aes(CngContext *c) {
  NTSTATUS status;
  if (c->aes != NULL) return SQLITE_OK;
  status = BCryptOpenAlgorithmProvider(&c->aes, BCRYPT_AES_ALGORITHM, NULL, 0);
  if (!BCRYPT_SUCCESS(status)) {
    c->aes = NULL;
    return cng_fail("cipher", "BCryptOpenAlgorithmProvider(AES)", status);
  }
  status = BCryptSetProperty(c->aes, BCRYPT_CHAINING_MODE, (PUCHAR)BCRYPT_CHAIN_MODE_CBC,
                             sizeof(BCRYPT_CHAIN_MODE_CBC), 0);
  if (!BCRYPT_SUCCESS(status)) {
    BCryptCloseAlgorithmProvider(c->aes, 0);
    c->aes = NULL;
    return cng_fail("cipher", "BCryptSetProperty(ChainingModeCBC)", status);
  }
  return SQLITE_OK;
}

/* The HMAC provider of the engine's algorithm number, or NULL (logged) when there is none. */
static BCRYPT_ALG_HANDLE cng_hmac_provider(CngContext *c, int algorithm, const char *where) {
  NTSTATUS status;
  if (algorithm < 0 || algorithm >= CNG_HASH_COUNT) {
    sqlcipher_log(SQLCIPHER_LOG_ERROR, "cng %s: unknown algorithm %d", where, algorithm);
    return NULL;
  }
  if (c->hmac[algorithm] != NULL) return c->hmac[algorithm];
  status = BCryptOpenAlgorithmProvider(&c->hmac[algorithm], kCngHashes[algorithm].cng_name, NULL,
                                       BCRYPT_ALG_HANDLE_HMAC_FLAG);
  if (!BCRYPT_SUCCESS(status)) {
    c->hmac[algorithm] = NULL;
    sqlcipher_log(SQLCIPHER_LOG_ERROR, "cng %s: BCryptOpenAlgorithmProvider(HMAC-%s) failed with NTSTATUS 0x%08lx",
                  where, kCngHashes[algorithm].name, (unsigned long)status);
    return NULL;
  }
  return c->hmac[algorithm];
}

/* The key object of these 32 key bytes: a kept one, or a new one in place of the slot used longest ago. */
static BCRYPT_KEY_HANDLE cng_key(CngContext *c, const unsigned char *key) {
  CngKeySlot *slot;
  NTSTATUS status;
  int victim, i;
  for (i = 0; i < CNG_KEY_SLOTS; i++) {
    if (c->keys[i].handle != NULL && cng_same_key(c->keys[i].bytes, key)) {
      c->last_used = i;
      return c->keys[i].handle;
    }
  }
  if (cng_open_aes(c) != SQLITE_OK) return NULL;
  victim = c->keys[c->last_used].handle == NULL ? c->last_used : (c->last_used + 1) % CNG_KEY_SLOTS;
  slot = &c->keys[victim];
  cng_drop_key(slot);
  status = BCryptGenerateSymmetricKey(c->aes, &slot->handle, NULL, 0, (PUCHAR)key, CNG_KEY_SZ, 0);
  if (!BCRYPT_SUCCESS(status)) {
    slot->handle = NULL;
    cng_fail("cipher", "BCryptGenerateSymmetricKey", status);
    return NULL;
  }
  memcpy(slot->bytes, key, CNG_KEY_SZ);
  c->last_used = victim;
  return slot->handle;
}

static int cng_activate(void *ctx) {
  /* Nothing is set up for the whole process: each context opens what it uses. */
  return SQLITE_OK;
}

static int cng_deactivate(void *ctx) {
  return SQLITE_OK;
}

static const char *cng_get_provider_name(void *ctx) {
  return "cng";
}

/* CNG ships with Windows, so its version is the system's: "bcrypt (Windows 10.0.19045)". RtlGetVersion tells
   the true version, where GetVersionEx answers what the program's manifest asks for. */
static INIT_ONCE cng_version_once = INIT_ONCE_STATIC_INIT;
static char cng_version[64] = "bcrypt";

static BOOL CALLBACK cng_read_version(PINIT_ONCE once, PVOID parameter, PVOID *context) {
  typedef LONG(WINAPI * RtlGetVersionFunction)(PRTL_OSVERSIONINFOW);
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  FARPROC proc = ntdll != NULL ? GetProcAddress(ntdll, "RtlGetVersion") : NULL;
  RTL_OSVERSIONINFOW info;
  if (proc == NULL) return TRUE;
  memset(&info, 0, sizeof(info));
  info.dwOSVersionInfoSize = sizeof(info);
  /* Through void (*)(void), the one cast between function types that GCC takes as deliberate. */
  if (((RtlGetVersionFunction)(void (*)(void))proc)(&info) == 0) {
    snprintf(cng_version, sizeof(cng_version), "bcrypt (Windows %lu.%lu.%lu)", (unsigned long)info.dwMajorVersion,
             (unsigned long)info.dwMinorVersion, (unsigned long)info.dwBuildNumber);
  }
  return TRUE;
}

static const char *cng_get_provider_version(void *ctx) {
  InitOnceExecuteOnce(&cng_version_once, cng_read_version, NULL, NULL);
  return cng_version;
}

/* The system RNG seeds itself and takes no entropy from callers (CNG ignores it since Windows 8): the bytes of
   PRAGMA cipher_add_random are accepted and not used. */
static int cng_add_random(void *ctx, void *buffer, int length) {
  return SQLITE_OK;
}

static int cng_random(void *ctx, void *buffer, int length) {
  NTSTATUS status;
  if (length < 0 || (buffer == NULL && length > 0)) return cng_refuse("random", "invalid buffer");
  if (length == 0) return SQLITE_OK;
  status = BCryptGenRandom(NULL, (PUCHAR)buffer, (ULONG)length, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  if (!BCRYPT_SUCCESS(status)) return cng_fail("random", "BCryptGenRandom", status);
  return SQLITE_OK;
}

/* The MAC of in followed by in2 (when not NULL), keyed with hmac_key, into out (get_hmac_sz bytes). */
static int cng_hmac(void *ctx, int algorithm, unsigned char *hmac_key, int key_sz, unsigned char *in, int in_sz,
                    unsigned char *in2, int in2_sz, unsigned char *out) {
  CngContext *c = ctx;
  BCRYPT_ALG_HANDLE provider;
  BCRYPT_HASH_HANDLE hash = NULL;
  NTSTATUS status;
  int rc = SQLITE_ERROR;
  if (c == NULL || in == NULL || out == NULL || in_sz < 0 || key_sz < 0 || (hmac_key == NULL && key_sz > 0) ||
      (in2 != NULL && in2_sz < 0)) {
    return cng_refuse("hmac", "invalid arguments");
  }
  provider = cng_hmac_provider(c, algorithm, "hmac");
  if (provider == NULL) return SQLITE_ERROR;
  status = BCryptCreateHash(provider, &hash, NULL, 0, hmac_key, (ULONG)key_sz, 0);
  if (!BCRYPT_SUCCESS(status)) return cng_fail("hmac", "BCryptCreateHash", status);
  status = BCryptHashData(hash, in, (ULONG)in_sz, 0);
  if (!BCRYPT_SUCCESS(status)) {
    cng_fail("hmac", "BCryptHashData", status);
    goto done;
  }
  if (in2 != NULL) {
    status = BCryptHashData(hash, in2, (ULONG)in2_sz, 0);
    if (!BCRYPT_SUCCESS(status)) {
      cng_fail("hmac", "BCryptHashData (second input)", status);
      goto done;
    }
  }
  status = BCryptFinishHash(hash, out, (ULONG)kCngHashes[algorithm].digest_sz, 0);
  if (!BCRYPT_SUCCESS(status)) {
    cng_fail("hmac", "BCryptFinishHash", status);
    goto done;
  }
  rc = SQLITE_OK;
done:
  BCryptDestroyHash(hash);
  return rc;
}

/* PBKDF2 of the pass and salt with HMAC of the algorithm, workfactor iterations, into key_sz bytes of key. */
static int cng_kdf(void *ctx, int algorithm, const unsigned char *pass, int pass_sz, unsigned char *salt, int salt_sz,
                   int workfactor, int key_sz, unsigned char *key) {
  CngContext *c = ctx;
  BCRYPT_ALG_HANDLE provider;
  NTSTATUS status;
  if (c == NULL || key == NULL || key_sz <= 0 || pass_sz < 0 || salt_sz < 0 || (pass == NULL && pass_sz > 0) ||
      (salt == NULL && salt_sz > 0)) {
    return cng_refuse("kdf", "invalid arguments");
  }
  if (workfactor < 1) {
    sqlcipher_log(SQLCIPHER_LOG_ERROR, "cng kdf: %d iterations; PBKDF2 needs at least one", workfactor);
    return SQLITE_ERROR;
  }
  provider = cng_hmac_provider(c, algorithm, "kdf");
  if (provider == NULL) return SQLITE_ERROR;
  status = BCryptDeriveKeyPBKDF2(provider, (PUCHAR)pass, (ULONG)pass_sz, salt, (ULONG)salt_sz, (ULONGLONG)workfactor,
                                 key, (ULONG)key_sz, 0);
  if (!BCRYPT_SUCCESS(status)) {
    SecureZeroMemory(key, (SIZE_T)key_sz); /* no partial key is left for anyone to use */
    return cng_fail("kdf", "BCryptDeriveKeyPBKDF2", status);
  }
  return SQLITE_OK;
}

/* AES-256-CBC of in_sz bytes (whole blocks: the engine pads nothing) from in to out, by mode. The caller's iv is
   left as it was: CNG leaves the chaining value in the IV buffer it is given, so it gets a copy. */
static int cng_cipher(void *ctx, int mode, unsigned char *key, int key_sz, unsigned char *iv, unsigned char *in,
                      int in_sz, unsigned char *out) {
  CngContext *c = ctx;
  BCRYPT_KEY_HANDLE handle;
  UCHAR chain[CNG_BLOCK_SZ];
  ULONG done = 0;
  NTSTATUS status;
  if (c == NULL || key == NULL || iv == NULL || in_sz < 0 || (in_sz > 0 && (in == NULL || out == NULL))) {
    return cng_refuse("cipher", "invalid arguments");
  }
  if (mode != CIPHER_ENCRYPT && mode != CIPHER_DECRYPT) {
    sqlcipher_log(SQLCIPHER_LOG_ERROR, "cng cipher: unknown mode %d", mode);
    return SQLITE_ERROR;
  }
  if (key_sz != CNG_KEY_SZ) {
    sqlcipher_log(SQLCIPHER_LOG_ERROR, "cng cipher: a key of %d bytes; AES-256 takes %d", key_sz, CNG_KEY_SZ);
    return SQLITE_ERROR;
  }
  if (in_sz % CNG_BLOCK_SZ != 0) {
    sqlcipher_log(SQLCIPHER_LOG_ERROR, "cng cipher: %d bytes are not whole blocks of %d", in_sz, CNG_BLOCK_SZ);
    return SQLITE_ERROR;
  }
  if (in_sz == 0) return SQLITE_OK;
  handle = cng_key(c, key);
  if (handle == NULL) return SQLITE_ERROR;
  memcpy(chain, iv, sizeof(chain));
  if (mode == CIPHER_ENCRYPT) {
    status = BCryptEncrypt(handle, in, (ULONG)in_sz, NULL, chain, sizeof(chain), out, (ULONG)in_sz, &done, 0);
  } else {
    status = BCryptDecrypt(handle, in, (ULONG)in_sz, NULL, chain, sizeof(chain), out, (ULONG)in_sz, &done, 0);
  }
  if (!BCRYPT_SUCCESS(status)) {
    return cng_fail("cipher", mode == CIPHER_ENCRYPT ? "BCryptEncrypt" : "BCryptDecrypt", status);
  }
  if (done != (ULONG)in_sz) {
    sqlcipher_log(SQLCIPHER_LOG_ERROR, "cng cipher: %lu bytes out of %d in", (unsigned long)done, in_sz);
    return SQLITE_ERROR;
  }
  return SQLITE_OK;
}

/* The name PRAGMA cipher shows: the one OpenSSL gives the same cipher, so
   that both builds answer alike. */
static const char *cng_get_cipher(void *ctx) {
  return "AES-256-CBC";
}

static int cng_get_key_sz(void *ctx) {
  return CNG_KEY_SZ;
}

static int cng_get_iv_sz(void *ctx) {
  return CNG_BLOCK_SZ;
}

static int cng_get_block_sz(void *ctx) {
  return CNG_BLOCK_SZ;
}

static int cng_get_hmac_sz(void *ctx, int algorithm) {
  if (algorithm < 0 || algorithm >= CNG_HASH_COUNT) return 0;
  return kCngHashes[algorithm].digest_sz;
}

static int cng_ctx_init(void **ctx) {
  CngContext *c = sqlite3_malloc((int)sizeof(CngContext));
  if (c == NULL) {
    sqlcipher_log(SQLCIPHER_LOG_ERROR, "cng ctx_init: out of memory for a context of %d bytes",
                  (int)sizeof(CngContext));
    return SQLITE_NOMEM;
  }
  memset(c, 0, sizeof(*c));
  *ctx = c;
  return SQLITE_OK;
}

/* Destroys the key objects, wipes the key copies and closes the providers. A context that was never made (NULL)
   is fine. */
static int cng_ctx_free(void **ctx) {
  CngContext *c;
  int i;
  if (ctx == NULL || *ctx == NULL) return SQLITE_OK;
  c = *ctx;
  for (i = 0; i < CNG_KEY_SLOTS; i++) cng_drop_key(&c->keys[i]);
  if (c->aes != NULL) BCryptCloseAlgorithmProvider(c->aes, 0);
  for (i = 0; i < CNG_HASH_COUNT; i++) {
    if (c->hmac[i] != NULL) BCryptCloseAlgorithmProvider(c->hmac[i], 0);
  }
  SecureZeroMemory(c, sizeof(*c));
  sqlite3_free(c);
  *ctx = NULL;
  return SQLITE_OK;
}

static int cng_fips_status(void *ctx) {
  return 0;
}

int sqlcipher_cng_setup(sqlcipher_provider *p) {
  if (p == NULL) return SQLITE_NOMEM;
  memset(p, 0, sizeof(*p));
  p->activate = cng_activate;
  p->deactivate = cng_deactivate;
  p->get_provider_name = cng_get_provider_name;
  p->add_random = cng_add_random;
  p->random = cng_random;
  p->hmac = cng_hmac;
  p->kdf = cng_kdf;
  p->cipher = cng_cipher;
  p->get_cipher = cng_get_cipher;
  p->get_key_sz = cng_get_key_sz;
  p->get_iv_sz = cng_get_iv_sz;
  p->get_block_sz = cng_get_block_sz;
  p->get_hmac_sz = cng_get_hmac_sz;
  p->ctx_init = cng_ctx_init;
  p->ctx_free = cng_ctx_free;
  p->fips_status = cng_fips_status;
  p->get_provider_version = cng_get_provider_version;
  return SQLITE_OK;
}
