# The engine's vector kernels: each unit is compiled for its instruction set only, and the
# dispatch unit picks among them at run time. Never FMA and never fast-math: the kernels must
# produce the bits of the scalar definition (-ffp-contract=off is set for the whole project).
# Full paths: the engine's own test program (tests/engine) is a project of its own.
get_filename_component(BREVANE_ENGINE_DIR "${CMAKE_CURRENT_LIST_DIR}/../Source/engine" ABSOLUTE)
set(BREVANE_ENGINE_SOURCES
    ${BREVANE_ENGINE_DIR}/WideningEngine.cpp
    ${BREVANE_ENGINE_DIR}/RunLoop.cpp
    ${BREVANE_ENGINE_DIR}/WideningKernelSse2.cpp
    ${BREVANE_ENGINE_DIR}/WideningKernelAvx.cpp
    ${BREVANE_ENGINE_DIR}/WideningKernelAvx2.cpp
    ${BREVANE_ENGINE_DIR}/WideningKernelAvx512.cpp
    ${BREVANE_ENGINE_DIR}/WideningKernelNeon.cpp)

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$" AND NOT MSVC)
    set_source_files_properties(${BREVANE_ENGINE_DIR}/WideningKernelAvx.cpp PROPERTIES COMPILE_OPTIONS "-mavx")
    set_source_files_properties(${BREVANE_ENGINE_DIR}/WideningKernelAvx2.cpp PROPERTIES COMPILE_OPTIONS "-mavx2")
    set_source_files_properties(${BREVANE_ENGINE_DIR}/WideningKernelAvx512.cpp PROPERTIES COMPILE_OPTIONS "-mavx512f")
endif()

# AArch64 compilers contract a*b+c into an FMA by default; the project-wide flag covers this unit
# too, and is repeated on it so that the kernel stays exact wherever the unit is compiled.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$" AND NOT MSVC)
    set_source_files_properties(${BREVANE_ENGINE_DIR}/WideningKernelNeon.cpp PROPERTIES COMPILE_OPTIONS "-ffp-contract=off")
endif()
