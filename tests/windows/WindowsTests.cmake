# The Windows build's tests besides the test program (which ctest runs under Wine like the Linux
# one): run by bash on the build machine.

# The shipped binaries import Windows' own DLLs only.
find_program(BREVANE_MINGW_OBJDUMP ${BREVANE_MINGW_HOST}-objdump REQUIRED)
add_test(NAME Windows.ImportsOnlySystemDlls
    COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/windows/imports.sh" "${BREVANE_MINGW_OBJDUMP}"
        "$<TARGET_FILE:Brevane_VST3>" "$<TARGET_FILE:Brevane_CLAP>" "$<TARGET_FILE:Brevane_Standalone>"
        "$<TARGET_FILE:brevane-render>")

# The Windows renderer writes the Linux renderer's bytes. The Linux tree is the one make build
# makes (BREVANE_LINUX_BUILD_DIR).
set(BREVANE_LINUX_BUILD_DIR "${PROJECT_SOURCE_DIR}/build" CACHE PATH "The Linux build the Windows one is compared with")
add_test(NAME Windows.RendererWritesTheLinuxBytes
    COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/windows/compare_renders.sh"
        "${BREVANE_LINUX_BUILD_DIR}/tools/brevane-render" "${BREVANE_WINE_RUN}" "$<TARGET_FILE:brevane-render>")

# The installer (the windows-package target; make windows makes it) in a Wine prefix of its own.
add_test(NAME Windows.InstallerInstallsPlaysAndUninstalls
    COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/windows/installer.sh" "${BREVANE_WINE_RUN}"
        "${BREVANE_WINDOWS_INSTALLER}" "$<TARGET_FILE:brevane_tests>"
        "${BREVANE_LINUX_BUILD_DIR}/tests/brevane_tests" "${CMAKE_BINARY_DIR}/wine-prefix-installer")

set_tests_properties(Windows.RendererWritesTheLinuxBytes Windows.InstallerInstallsPlaysAndUninstalls PROPERTIES TIMEOUT 300)
