# Run by cpack on its staged tree before it packs it (CPACK_PRE_BUILD_SCRIPTS). Files keep the
# owner's bits as the install gave them; group and others get the same without write, so the
# packed modes do not follow the umask of whoever built (0755 programs and folders, 0644 the rest).
execute_process(COMMAND chmod -R "u+rwX,go=u,go-w" "${CPACK_TEMPORARY_DIRECTORY}" COMMAND_ERROR_IS_FATAL ANY)
