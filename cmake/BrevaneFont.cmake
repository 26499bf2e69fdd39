# The embedded typeface. Resources/BrevaneSans-Regular.ttf is committed (`make font` remakes it
# with tools/make-font.py), so building needs no font tools.
set(BREVANE_FONT_FILE "${CMAKE_SOURCE_DIR}/Resources/BrevaneSans-Regular.ttf")

juce_add_binary_data(BrevaneFontData
    HEADER_NAME BrevaneFontData.h
    NAMESPACE BrevaneFont
    SOURCES "${BREVANE_FONT_FILE}")

# The archive ends up inside the plug-in's shared objects.
set_target_properties(BrevaneFontData PROPERTIES POSITION_INDEPENDENT_CODE TRUE)

# JUCE's rule depends only on the list of input files; make it see changes to the font itself.
add_custom_command(
    OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_BrevaneFontData/JuceLibraryCode/BinaryData1.cpp"
    APPEND DEPENDS "${BREVANE_FONT_FILE}")

# PUBLIC: the tests read the embedded bytes through the same header.
target_link_libraries(Brevane PUBLIC BrevaneFontData)
