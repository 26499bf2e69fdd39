# The engine's vector kernels: each unit is compiled for its instruction set only, and the
# dispatch unit picks among them at run time. Never FMA and never fast-math: the kernels must
# produce the bits of the scalar definition (-ffp-contract=off is set for the whole project).
set(BREVANE_ENGINE_SOURCES
    Source/engine/WideningEngine.cpp
    Source/engine/WideningKernelSse2.cpp
    Source/engine/WideningKernelAvx.cpp
    Source/engine/WideningKernelAvx2.cpp
    Source/engine/WideningKernelAvx512.cpp)

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$" AND NOT MSVC)
    set_source_files_properties(Source/engine/WideningKernelAvx.cpp PROPERTIES COMPILE_OPTIONS "-mavx")
    set_source_files_properties(Source/engine/WideningKernelAvx2.cpp PROPERTIES COMPILE_OPTIONS "-mavx2")
    set_source_files_properties(Source/engine/WideningKernelAvx512.cpp PROPERTIES COMPILE_OPTIONS "-mavx512f")
endif()
