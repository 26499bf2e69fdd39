# The whole desktop widened through the LV2 plug-in: PipeWire's filter chain hosting it behind a
# virtual sink, and the command that turns it on and off (brevane-desktop). The build lays them
# out as they are installed, under Brevane_artefacts/<config>/Desktop/:
#   bin/brevane-desktop                            the command
#   share/brevane/pipewire/brevane-desktop.conf    the filter chain, which the command copies for
#                                                  the user with their Amount
# so the command finds its configuration beside it in the build tree as after an install. Both
# take the plug-in's URI from the identity; the sink's names are set here once.

set(BREVANE_DESKTOP_SINK_NAME "brevane_desktop_widener")
set(BREVANE_DESKTOP_SINK_DESCRIPTION "${BREVANE_PRODUCT_NAME} stereo widener")
set(BREVANE_DESKTOP_GRAPH_NODE "brevane")
set(BREVANE_DESKTOP_DIR "${CMAKE_BINARY_DIR}/Brevane_artefacts/$<CONFIG>/Desktop")

foreach(name brevane-desktop brevane-desktop.conf)
    configure_file("${PROJECT_SOURCE_DIR}/packaging/${name}.in" "${CMAKE_BINARY_DIR}/desktop/${name}" @ONLY)
endforeach()
file(GENERATE OUTPUT "${BREVANE_DESKTOP_DIR}/bin/brevane-desktop"
    INPUT "${CMAKE_BINARY_DIR}/desktop/brevane-desktop"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(GENERATE OUTPUT "${BREVANE_DESKTOP_DIR}/share/brevane/pipewire/brevane-desktop.conf"
    INPUT "${CMAKE_BINARY_DIR}/desktop/brevane-desktop.conf")
