# Compiler, linker and sanitizer settings shared by every target.

find_program(KESTREL_CCACHE ccache)
if(KESTREL_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${KESTREL_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${KESTREL_CCACHE})
endif()

find_program(KESTREL_MOLD mold)
if(KESTREL_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

add_compile_options(-Wall -Wextra)
if(KESTREL_WERROR)
  add_compile_options(-Werror)
endif()

if(KESTREL_SANITIZE)
  set(KESTREL_SAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${KESTREL_SAN_FLAGS})
  add_link_options(${KESTREL_SAN_FLAGS})
endif()

if(KESTREL_TSAN)
  set(KESTREL_TSAN_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
  add_compile_options(${KESTREL_TSAN_FLAGS})
  add_link_options(${KESTREL_TSAN_FLAGS})
endif()

if(KESTREL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "the fuzz build needs clang (CC=clang CXX=clang++)")
  endif()
  # Libraries get coverage instrumentation; the targets link libFuzzer's main.
  set(KESTREL_FUZZ_SAN -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(-fsanitize=fuzzer-no-link ${KESTREL_FUZZ_SAN})
  add_link_options(${KESTREL_FUZZ_SAN})
endif()
