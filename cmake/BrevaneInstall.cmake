# Installing Brevane as a Linux audio package is laid out:
#   lib/lv2/Brevane.lv2/   lib/vst3/Brevane.vst3/   lib/clap/Brevane.clap   lib/vst/libBrevane.so
#   (where hosts look)
#   bin/brevane (the Standalone)   bin/brevane-render
#   share/applications/brevane.desktop   share/icons/hicolor/64x64/apps/brevane.png
#   share/doc/brevane/ (README, licences, copyright, changelog)   share/man/man1/
#   bin/brevane-desktop and share/brevane/pipewire/ (the whole desktop widened, BrevaneDesktop.cmake)
# `cmake --install build [--prefix P]` (DESTDIR honoured) installs it, the `uninstall` target
# removes what install_manifest.txt lists, and `package` (CPack) makes the .deb and a .tar.gz of
# the same tree. Nothing test-only or bench installs.

# Every rule below installs into one component: CPack installs that component by name, which keeps
# its staging install from overwriting install_manifest.txt, the list `uninstall` works from.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME brevane)

# What the build makes for the install: the icon, the compressed and filled-in texts.
set(packaging_dir "${CMAKE_BINARY_DIR}/packaging")

# The LV2 bundle: which target builds its binary, and the bundle's folder name. The one place to
# change when the bundle comes from another target.
set(BREVANE_LV2_BINARY_TARGET Brevane_LV2)
set(BREVANE_LV2_BUNDLE_NAME "${BREVANE_PRODUCT_NAME}.lv2")

# Debian's default would be share/doc/Brevane (the project's name); packages use the lower case.
set(CMAKE_INSTALL_DOCDIR "share/doc/brevane" CACHE PATH "Documentation (DOCDIR)")
include(GNUInstallDirs)

# Plug-in folders are lib/<format> on every Linux distribution, never the multiarch library
# folder: that is where hosts and lilv look (/usr/lib/lv2, /usr/local/lib/lv2, /usr/lib/vst3).
set(BREVANE_INSTALL_LV2DIR "lib/lv2")
set(BREVANE_INSTALL_VST3DIR "lib/vst3")
set(BREVANE_INSTALL_VSTDIR "lib/vst")
set(BREVANE_INSTALL_CLAPDIR "lib/clap")

# The folders that hold nothing but ours: `uninstall` removes them once they are empty.
set(BREVANE_OWN_INSTALL_DIRS
    "${BREVANE_INSTALL_LV2DIR}/${BREVANE_LV2_BUNDLE_NAME}"
    "${BREVANE_INSTALL_VST3DIR}/${BREVANE_PRODUCT_NAME}.vst3"
    "${CMAKE_INSTALL_DOCDIR}"
    "${CMAKE_INSTALL_DATADIR}/brevane")

# The LV2 bundle: the binary as a target (so that stripped installs and the package strip it),
# and the Turtle files the build writes beside it.
function(brevane_install_lv2_bundle binary_target bundle_name)
    set(destination "${BREVANE_INSTALL_LV2DIR}/${bundle_name}")
    install(TARGETS ${binary_target} LIBRARY DESTINATION "${destination}")
    install(DIRECTORY "$<TARGET_FILE_DIR:${binary_target}>/" DESTINATION "${destination}"
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
        FILES_MATCHING PATTERN "*.ttl")
endfunction()

if(TARGET ${BREVANE_LV2_BINARY_TARGET})
    brevane_install_lv2_bundle(${BREVANE_LV2_BINARY_TARGET} "${BREVANE_LV2_BUNDLE_NAME}")
    # the editor, a binary of its own in the same bundle
    if(TARGET ${BREVANE_LV2_BINARY_TARGET}_UI)
        install(TARGETS ${BREVANE_LV2_BINARY_TARGET}_UI
            LIBRARY DESTINATION "${BREVANE_INSTALL_LV2DIR}/${BREVANE_LV2_BUNDLE_NAME}")
    endif()
endif()

if(TARGET Brevane_VST3)
    install(TARGETS Brevane_VST3 LIBRARY
        DESTINATION "${BREVANE_INSTALL_VST3DIR}/${BREVANE_PRODUCT_NAME}.vst3/Contents/${JUCE_TARGET_ARCHITECTURE}-linux")
endif()

if(TARGET Brevane_VST)
    install(TARGETS Brevane_VST LIBRARY DESTINATION "${BREVANE_INSTALL_VSTDIR}")
endif()

if(TARGET Brevane_CLAP)
    install(TARGETS Brevane_CLAP LIBRARY DESTINATION "${BREVANE_INSTALL_CLAPDIR}")
endif()

install(TARGETS brevane-render RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

# The desktop widener's command and the filter chain it copies for the user (off until turned on).
if(DEFINED BREVANE_DESKTOP_DIR)
    install(PROGRAMS "${BREVANE_DESKTOP_DIR}/bin/brevane-desktop" DESTINATION "${CMAKE_INSTALL_BINDIR}")
    install(FILES "${BREVANE_DESKTOP_DIR}/share/brevane/pipewire/brevane-desktop.conf"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/brevane/pipewire")
endif()

# The Standalone is built as "Brevane" beside the other formats; on the PATH it is "brevane".
# Installed as a renamed file, it is stripped here as install(TARGETS) would strip it.
if(TARGET Brevane_Standalone)
    install(PROGRAMS "$<TARGET_FILE:Brevane_Standalone>" DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME brevane)
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/brevane\")
        endif()")
    install(FILES packaging/brevane.desktop DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")

    # The icon is cut out of the committed artwork at build time (packaging/make-icon.sh).
    find_program(BREVANE_IMAGEMAGICK convert)
    if(BREVANE_IMAGEMAGICK)
        set(icon "${packaging_dir}/brevane.png")
        add_custom_command(OUTPUT "${icon}"
            COMMAND bash "${PROJECT_SOURCE_DIR}/packaging/make-icon.sh" "${PROJECT_SOURCE_DIR}/Resources/background.png" "${icon}"
            DEPENDS "${PROJECT_SOURCE_DIR}/packaging/make-icon.sh" "${PROJECT_SOURCE_DIR}/Resources/background.png"
            COMMENT "Cutting the application icon out of the editor's background"
            VERBATIM)
        add_custom_target(brevane_icon ALL DEPENDS "${icon}")
        install(FILES "${icon}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps")
    else()
        message(WARNING "ImageMagick's convert not found (scripts/setup.sh installs it): the installed "
                        "Standalone comes without its icon")
    endif()
endif()

# The man pages and the package's copyright file take the version, maintainer and home page from
# the identity. Man pages and the changelog go compressed, as Debian keeps them; gzip -n leaves
# out the name and time, so the same text always gives the same bytes.
foreach(template brevane.1 brevane-render.1 brevane-desktop.1 copyright)
    configure_file("${PROJECT_SOURCE_DIR}/packaging/${template}.in" "${packaging_dir}/${template}" @ONLY)
endforeach()

set(compressed)
foreach(source "${packaging_dir}/brevane.1" "${packaging_dir}/brevane-render.1" "${packaging_dir}/brevane-desktop.1"
               "${PROJECT_SOURCE_DIR}/packaging/changelog")
    get_filename_component(name "${source}" NAME)
    set(output "${packaging_dir}/${name}.gz")
    add_custom_command(OUTPUT "${output}"
        COMMAND gzip -9 -n -c "${source}" > "${output}"
        DEPENDS "${source}"
        COMMENT "Compressing ${name}")
    list(APPEND compressed "${output}")
endforeach()
add_custom_target(brevane_compressed_docs ALL DEPENDS ${compressed})

set(man_pages "${packaging_dir}/brevane-render.1.gz")
if(TARGET Brevane_Standalone)
    list(APPEND man_pages "${packaging_dir}/brevane.1.gz")
endif()
if(DEFINED BREVANE_DESKTOP_DIR)
    list(APPEND man_pages "${packaging_dir}/brevane-desktop.1.gz")
endif()
install(FILES ${man_pages} DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

install(FILES README.md LICENSE Resources/BrevaneSans-OFL.txt "${packaging_dir}/copyright" "${packaging_dir}/changelog.gz"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# uninstall: removes each file install_manifest.txt lists, then those of our own folders that
# are left empty. The script is written into the build folder with the folders filled in; the
# test runs it on a manifest of its own with -DMANIFEST=.
configure_file("${PROJECT_SOURCE_DIR}/cmake/BrevaneUninstall.cmake.in" "${packaging_dir}/uninstall.cmake" @ONLY)
add_custom_target(uninstall
    COMMAND "${CMAKE_COMMAND}" -P "${packaging_dir}/uninstall.cmake"
    COMMENT "Removing what cmake --install installed (install_manifest.txt)"
    VERBATIM)

# The package: brevane_<version>_<arch>.deb and brevane-<version>-linux-<arch>.tar.gz, both from
# this install tree (the .deb under /usr, the archive relative to its top folder).
set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_PACKAGE_NAME "brevane")
set(CPACK_PACKAGE_VERSION "${BREVANE_VERSION}")
set(CPACK_PACKAGE_VENDOR "${BREVANE_COMPANY_NAME}")
set(CPACK_PACKAGE_CONTACT "${BREVANE_MAINTAINER}")
set(CPACK_PACKAGE_FILE_NAME "brevane-${BREVANE_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stereo widener: LV2, CLAP, VST3 and VST2 ABI plug-in, standalone program")
set(CPACK_PACKAGE_DESCRIPTION
"Brevane spreads a mono or stereo sound across the stereo field while a mono
fold-down of its output stays exactly what went in. Its one control, Amount,
drives a four-section all-pass network and a short interpolated delay whose
result is added to the left channel and subtracted from the right.
.
This package holds the plug-in as an LV2 bundle, a CLAP plug-in, a VST3
bundle and a plug-in for the VST2 ABI (built against the fst header; not a
licensed VST build), the same plug-in as a program of its own (brevane), and
brevane-render, which widens audio files from the command line.")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};${CMAKE_INSTALL_DEFAULT_COMPONENT_NAME};/")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BREVANE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "sound")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${BREVANE_HOMEPAGE}")
# The dependencies come from the shared libraries the binaries link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# cpack asks dpkg for the architecture, which is the build machine's: a cross build names its own.
if(CMAKE_CROSSCOMPILING AND CMAKE_LIBRARY_ARCHITECTURE MATCHES "^aarch64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(provides "lv2-plugin")
if(TARGET Brevane_VST)
    string(APPEND provides ", vst-plugin")
endif()
set(CPACK_DEBIAN_PACKAGE_PROVIDES "${provides}")
# brevane-desktop needs PipeWire and its session manager; the plug-ins do not.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "pipewire-bin, wireplumber")

# The same commit gives the same packages (docs/REPRODUCIBLE.md): the commit's time on every
# entry, modes that do not follow the umask, the tarball's entries sorted.
set(CPACK_BREVANE_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/BrevaneCPackProject.cmake")
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/BrevaneCPackStage.cmake")
set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/BrevaneCPackPackages.cmake")

# What the package check (scripts/check-package.sh) needs to know about this build.
file(GENERATE OUTPUT "${packaging_dir}/check-package.env" CONTENT
"version=${BREVANE_VERSION}
lv2_uri=${BREVANE_LV2_URI}
")

include(CPack)
