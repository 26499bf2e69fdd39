# What Windows users get (the `windows-package` target, make windows): the files staged by
# `cmake --install` (stripped) in this layout,
#   VST3/Brevane.vst3/Contents/x86_64-win/Brevane.vst3     the plug-in bundle
#   CLAP/Brevane.clap                                      the CLAP plug-in
#   Brevane.exe   brevane-render.exe                       the Standalone and the renderer
#   LICENSE.txt   BrevaneSans-OFL.txt   README.md
# then packaging/windows/Brevane.nsi makes Brevane-<version>-win64-setup.exe of them, and the same
# files go into Brevane-<version>-win64.zip for installing by hand.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME brevane)

install(TARGETS Brevane_VST3
    LIBRARY DESTINATION "VST3/${BREVANE_PRODUCT_NAME}.vst3/Contents/x86_64-win"
    RUNTIME DESTINATION "VST3/${BREVANE_PRODUCT_NAME}.vst3/Contents/x86_64-win")
install(TARGETS Brevane_CLAP LIBRARY DESTINATION CLAP RUNTIME DESTINATION CLAP)
install(TARGETS Brevane_Standalone brevane-render RUNTIME DESTINATION .)
install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES README.md Resources/BrevaneSans-OFL.txt DESTINATION .)

set(BREVANE_WINDOWS_PACKAGE_BASE "${BREVANE_PRODUCT_NAME}-${BREVANE_VERSION}-win64")
set(BREVANE_WINDOWS_INSTALLER "${CMAKE_BINARY_DIR}/${BREVANE_WINDOWS_PACKAGE_BASE}-setup.exe")
set(BREVANE_WINDOWS_ZIP "${CMAKE_BINARY_DIR}/${BREVANE_WINDOWS_PACKAGE_BASE}.zip")
add_custom_target(windows-package
    COMMAND bash "${PROJECT_SOURCE_DIR}/packaging/windows/make-package.sh" "${CMAKE_BINARY_DIR}"
            "${BREVANE_VERSION}" "${BREVANE_WINDOWS_PACKAGE_BASE}" "${PROJECT_SOURCE_DIR}/packaging/windows/Brevane.nsi"
    DEPENDS Brevane_VST3 Brevane_CLAP Brevane_Standalone brevane-render
    COMMENT "Staging the Windows files, making ${BREVANE_WINDOWS_PACKAGE_BASE}-setup.exe and .zip"
    VERBATIM)
