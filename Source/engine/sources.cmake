# The engine's units, one a line. Read by Source/engine/CMakeLists.txt, and by the scripts that
# compile the engine without CMake (web/build.sh, bench/arm64/count-instructions.sh), which take
# the names between the parentheses. Each kernel unit compiles to nothing where its instruction
# set is absent, so every build takes the whole list.
set(BREVANE_ENGINE_UNITS
    WideningEngine.cpp
    RunLoop.cpp
    WideningKernelSse2.cpp
    WideningKernelAvx.cpp
    WideningKernelAvx2.cpp
    WideningKernelAvx512.cpp
    WideningKernelNeon.cpp
    WideningKernelWasm.cpp
)
