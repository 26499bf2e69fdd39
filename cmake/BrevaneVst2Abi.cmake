# The VST2 ABI header that the framework's VST2 wrapper compiles against.
#
# -DBREVANE_VST2_SDK=<dir> uses a VST2 SDK as it is (the macOS deliverable). Without it, the
# header of Debian's fst-dev is used, mended in the build tree (never committed):
#   - effSetBypass (44) and effGetTailSize (52) get their numbers; fst-dev gives the opcodes it
#     has not confirmed placeholder values, so the wrapper would never answer them;
#   - the speaker arrangement gets the fixed 8-entry speaker array that the framework sizes its
#     copies for (fst-dev declares it open-ended, so the framework's holders would be too small);
#   - fst-dev's notes to its own developers (#warning) are left out.
# Forwarding headers under pluginterfaces/vst2.x/ give the include paths the wrapper expects.
#
# Sets BREVANE_HAVE_VST2 in the caller's scope, and BREVANE_VST2_ABI_DIR when the mended copy
# is used.

set(BREVANE_VST2_SDK "" CACHE PATH "VST2 SDK folder; empty: use Debian's fst-dev header, mended")

function(_brevane_mend_fst_header source destination)
    file(READ "${source}" text)

    # Each pattern must be found, so that a changed fst-dev fails loudly instead of silently.
    macro(_mend pattern replacement)
        string(FIND "${text}" "${pattern}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "VST2 ABI: '${pattern}' not found in ${source}; check the mends in ${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
        endif()
        string(REPLACE "${pattern}" "${replacement}" text "${text}")
    endmacro()

    _mend("FST_EFFECT_OPCODE_UNKNOWN(SetBypass)" "FST_EFFECT_OPCODE(SetBypass, 44)")
    _mend("FST_EFFECT_OPCODE_UNKNOWN(GetTailSize)" "FST_EFFECT_OPCODE(GetTailSize, 52)")
    _mend("t_fstSpeakerProperties speakers[]" "t_fstSpeakerProperties speakers[8]")

    string(REGEX REPLACE "\n# *warning [^\n]*" "\n" text "${text}")

    set(text "/* Generated at configure time from ${source}; mended for the VST2 wrapper. */\n${text}")
    file(WRITE "${destination}.tmp" "${text}")
    file(COPY_FILE "${destination}.tmp" "${destination}" ONLY_IF_DIFFERENT)
    file(REMOVE "${destination}.tmp")
endfunction()

function(_brevane_write_if_different path content)
    file(WRITE "${path}.tmp" "${content}")
    file(COPY_FILE "${path}.tmp" "${path}" ONLY_IF_DIFFERENT)
    file(REMOVE "${path}.tmp")
endfunction()

if(BREVANE_VST2_SDK)
    juce_set_vst2_sdk_path("${BREVANE_VST2_SDK}")
    set(BREVANE_HAVE_VST2 ON)
elseif(WIN32)
    # Windows ships the VST3 and the Standalone; a VST2 there needs the SDK itself.
    set(BREVANE_HAVE_VST2 OFF)
else()
    find_file(BREVANE_FST_HEADER pluginterfaces/fst/fst.h)
    if(BREVANE_FST_HEADER)
        set(BREVANE_VST2_ABI_DIR "${CMAKE_BINARY_DIR}/vst2-abi")
        set(vst2_dir "${BREVANE_VST2_ABI_DIR}/pluginterfaces/vst2.x")
        file(MAKE_DIRECTORY "${vst2_dir}")
        _brevane_mend_fst_header("${BREVANE_FST_HEADER}" "${vst2_dir}/fst.h")
        foreach(name aeffect aeffectx)
            _brevane_write_if_different("${vst2_dir}/${name}.h"
                "/* Generated at configure time. */\n#pragma once\n#define FST2VST 1\n#include \"fst.h\"\n")
        endforeach()
        juce_set_vst2_sdk_path("${BREVANE_VST2_ABI_DIR}")
        set(BREVANE_HAVE_VST2 ON)
        message(STATUS "Brevane: VST2 ABI from ${BREVANE_FST_HEADER}, mended in ${BREVANE_VST2_ABI_DIR}")
    else()
        set(BREVANE_HAVE_VST2 OFF)
        message(STATUS "Brevane: no VST2 ABI header (fst-dev) and no BREVANE_VST2_SDK; VST2 not built")
    endif()
endif()
