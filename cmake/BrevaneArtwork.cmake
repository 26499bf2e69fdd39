# The editor's two pictures, embedded from the committed PNGs (drawn by tools/brevane-artwork;
# regenerate with `make artwork`). Include after juce_add_plugin(Brevane ...).

set(BREVANE_ARTWORK_PICTURES
    "${CMAKE_CURRENT_SOURCE_DIR}/Resources/background.png"
    "${CMAKE_CURRENT_SOURCE_DIR}/Resources/about.png")

juce_add_binary_data(BrevaneArtworkData
    HEADER_NAME BrevaneArtwork.h
    NAMESPACE BrevaneArtwork
    SOURCES ${BREVANE_ARTWORK_PICTURES})

# The archive ends up inside the plug-in's shared objects.
set_target_properties(BrevaneArtworkData PROPERTIES POSITION_INDEPENDENT_CODE TRUE)

# juceaide's rule only watches its list of file names; make it run again when a picture changes.
add_custom_command(
    OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_BrevaneArtworkData/JuceLibraryCode/BinaryData1.cpp"
    APPEND
    DEPENDS ${BREVANE_ARTWORK_PICTURES})

# PUBLIC: the tests decode the embedded pictures through the shared-code archive.
target_link_libraries(Brevane PUBLIC BrevaneArtworkData)
