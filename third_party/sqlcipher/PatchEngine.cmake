# Makes the engine source of the Windows build: a copy of the amalgamation
# with crypto-custom.patch applied, written to OUTPUT only when the patch
# applies cleanly and the provider interface that cng/SqlcipherProvider.h
# copies is still the engine's. CMakeLists.txt runs it at build time:
#
#   cmake -DPATCH_EXECUTABLE=... -DSOURCE=.../sqlite3.c -DPATCH=.../crypto-custom.patch
#         -DPROVIDER_HEADER=.../cng/SqlcipherProvider.h -DOUTPUT=.../sqlite3.c -P PatchEngine.cmake
cmake_minimum_required(VERSION 3.22)

foreach(input PATCH_EXECUTABLE SOURCE PATCH PROVIDER_HEADER OUTPUT)
  if(NOT DEFINED ${input})
    message(FATAL_ERROR "PatchEngine.cmake: ${input} is not set")
  endif()
endforeach()

get_filename_component(output_dir ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${output_dir})
set(partial ${OUTPUT}.partial)
file(REMOVE ${partial} ${OUTPUT})

# --force: never guess that the patch is reversed or already applied and undo
# it; --fuzz=0: every context line must match; rejects are not kept.
execute_process(
  COMMAND ${PATCH_EXECUTABLE} --force --fuzz=0 --no-backup-if-mismatch --reject-file=- --output=${partial}
          ${SOURCE} ${PATCH}
  RESULT_VARIABLE patch_result
  OUTPUT_VARIABLE patch_output
  ERROR_VARIABLE patch_output)
if(NOT patch_result EQUAL 0)
  file(REMOVE ${partial})
  message(FATAL_ERROR
    "The engine patch does not apply.\n"
    "  patch:  ${PATCH}\n"
    "  source: ${SOURCE}\n"
    "${patch_output}\n"
    "The patch is made for the amalgamation that package-lock.json pins. If the engine was upgraded, "
    "make the patch again against the new sqlite3.c (or drop it if that release has SQLCIPHER_CRYPTO_CUSTOM).")
endif()

# The provider is compiled apart from the engine, against copies of the
# engine's declarations: each must still be the engine's.
file(READ ${partial} engine)
file(READ ${PROVIDER_HEADER} header)
set(mismatch "")

function(provider_struct text result)
  string(FIND "${text}" "} sqlcipher_provider;" end)
  if(end EQUAL -1)
    set(${result} "" PARENT_SCOPE)
    return()
  endif()
  set(start 0)
  if(end GREATER 2000)
    math(EXPR start "${end} - 2000")
  endif()
  math(EXPR length "${end} - ${start} + 21")
  string(SUBSTRING "${text}" ${start} ${length} tail)
  string(REGEX MATCH "typedef struct {[^}]*} sqlcipher_provider;" block "${tail}")
  set(${result} "${block}" PARENT_SCOPE)
endfunction()
provider_struct("${engine}" engine_struct)
provider_struct("${header}" header_struct)
if(engine_struct STREQUAL "" OR NOT engine_struct STREQUAL header_struct)
  string(APPEND mismatch "  the sqlcipher_provider struct\n")
endif()

# Each #define and prototype of the header is a whole line of the engine.
string(REPLACE ";" "\\;" header_lines "${header}")
string(REPLACE "\n" ";" header_lines "${header_lines}")
foreach(line IN LISTS header_lines)
  if(line MATCHES "^#define (SQLCIPHER_|CIPHER_)" OR line MATCHES "^[a-z].*\\);$")
    string(FIND "${engine}" "\n${line}\n" at)
    if(at EQUAL -1)
      string(APPEND mismatch "  ${line}\n")
    endif()
  endif()
endforeach()

if(NOT mismatch STREQUAL "")
  file(REMOVE ${partial})
  message(FATAL_ERROR
    "The engine's crypto provider interface differs from the copy the Windows provider is built against.\n"
    "  engine: ${SOURCE}\n"
    "  copy:   ${PROVIDER_HEADER}\n"
    "Not found in the engine as copied:\n${mismatch}"
    "Update the copy from the engine, and the provider (cng/CngCryptoProvider.c) with it.")
endif()

file(RENAME ${partial} ${OUTPUT})
