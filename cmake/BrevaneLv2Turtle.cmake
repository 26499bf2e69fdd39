# Corrects the Turtle files that the framework writes into the LV2 bundle after each link, and adds
# the product's metadata from the identity. Run by the build right after the framework's step:
#   cmake -DBUNDLE=<Brevane.lv2> -DPLUGIN_URI=<uri> -DHOMEPAGE=<url> -DLICENSE_URI=<url> -P BrevaneLv2Turtle.cmake
#
# The corrections change no host's view of the plug-in (ports, features, UI, presets, state stay as
# they are); they make the description say what the plug-in does, so that lv2_validate finds no error:
#   dsp.ttl       the plug-in is also a doap:Project, the class the doap properties (maintainer,
#                 release, and the added homepage and licence) describe; the maintainer's e-mail,
#                 of which there is none, goes: the empty IRI would name the Turtle file itself.
#   ui.ttl        ui:noUserResize is a feature, not extension data; opts:interface is extension data
#                 (listed there already), not a feature. The UI answers for both at run time as before.
#   manifest.ttl  the key under which the framework's preset stores the program index is declared.
#
# Every change is made where the framework's text is found and recognised where it was made before,
# so running this twice changes nothing; any other text stops the build, so that a new framework
# version is looked at rather than passed through.

cmake_minimum_required(VERSION 3.22)

foreach(var BUNDLE PLUGIN_URI HOMEPAGE LICENSE_URI)
    if(NOT ${var})
        message(FATAL_ERROR "BrevaneLv2Turtle: ${var} is not set")
    endif()
endforeach()

# Replaces `old` by `new` in the variable `content` (holding `file`), or accepts `new` made already.
macro(brevane_lv2_edit file old new)
    string(FIND "${content}" "${old}" brevane_at)
    if(brevane_at GREATER -1)
        string(REPLACE "${old}" "${new}" content "${content}")
    else()
        string(FIND "${content}" "${new}" brevane_at)
        if(brevane_at EQUAL -1)
            message(FATAL_ERROR "BrevaneLv2Turtle: ${file} has neither the framework's text nor the corrected one:\n${old}")
        endif()
    endif()
endmacro()

macro(brevane_lv2_read file)
    if(NOT EXISTS "${BUNDLE}/${file}")
        message(FATAL_ERROR "BrevaneLv2Turtle: ${BUNDLE}/${file} is missing")
    endif()
    file(READ "${BUNDLE}/${file}" content)
    set(original "${content}")
endmacro()

macro(brevane_lv2_write file)
    if(NOT content STREQUAL original)
        file(WRITE "${BUNDLE}/${file}" "${content}")
    endif()
endmacro()

brevane_lv2_read(dsp.ttl)
brevane_lv2_edit(dsp.ttl
    "\ta lv2:Plugin ;\n"
    "\ta lv2:Plugin , doap:Project ;\n\tdoap:homepage <${HOMEPAGE}> ;\n\tdoap:license <${LICENSE_URI}> ;\n")
brevane_lv2_edit(dsp.ttl "\t\tfoaf:mbox <> ;\n" "")
brevane_lv2_write(dsp.ttl)

brevane_lv2_read(ui.ttl)
brevane_lv2_edit(ui.ttl
    "\t\tui:noUserResize ,\n\t\tui:resize ;\n"
    "\t\tui:resize ;\n")
brevane_lv2_edit(ui.ttl
    "\t\topts:interface ,\n\t\topts:options ;\n"
    "\t\topts:options ;\n")
brevane_lv2_write(ui.ttl)

brevane_lv2_read(manifest.ttl)
set(program_key "<${PLUGIN_URI}:Program>")
string(FIND "${content}" "${program_key} \"" uses_program_key)
string(FIND "${content}" "${program_key}\n" declares_program_key)
if(uses_program_key GREATER -1 AND declares_program_key EQUAL -1)
    string(APPEND content
        "${program_key}\n"
        "\ta <http://www.w3.org/1999/02/22-rdf-syntax-ns#Property> ;\n"
        "\trdfs:label \"Program\" ;\n"
        "\trdfs:comment \"The index of the program that a preset selects.\" ;\n"
        "\trdfs:range xsd:int .\n")
endif()
brevane_lv2_write(manifest.ttl)
