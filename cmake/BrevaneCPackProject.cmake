# Read by cpack for each package it makes (CPACK_PROJECT_CONFIG_FILE). Every file, folder and
# archive member in the packages gets the commit's time: cpack takes it from SOURCE_DATE_EPOCH,
# for the .deb's ar members and both tar archives alike.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND bash "${CPACK_BREVANE_SOURCE_DIR}/scripts/source-date-epoch.sh" "${CPACK_BREVANE_SOURCE_DIR}"
        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
