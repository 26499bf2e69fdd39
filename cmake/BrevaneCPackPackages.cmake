# Run by cpack after it made the packages (CPACK_POST_BUILD_SCRIPTS): what cpack leaves to the
# machine it runs on is made the same everywhere.
#   .deb     cpack writes its three members to disk and packs them with the modes the umask gave
#            them: the ar headers get 0644, as dpkg-deb writes them.
#   .tar.gz  cpack lists each folder's entries in the order the file system returns them, which
#            differs between file systems: the archive is written again with its entries sorted by
#            name, root's ownership, fixed modes, SOURCE_DATE_EPOCH's time (set by
#            cmake/BrevaneCPackProject.cmake), and gzip without a name or time.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(package MATCHES "\\.deb$")
        execute_process(COMMAND perl -e [[
            open(my $f, "+<", $ARGV[0]) or die "$ARGV[0]: $!";
            binmode $f;
            my ($magic, $header);
            read($f, $magic, 8) == 8 && $magic eq "!<arch>\n" or die "$ARGV[0]: not an ar archive";
            for (my $at = 8; seek($f, $at, 0) && read($f, $header, 60) == 60; ) {
                my $size = substr($header, 48, 10) + 0;
                seek($f, $at + 40, 0);
                print $f sprintf("%-8s", "100644");
                $at += 60 + $size + ($size % 2);
            }
            close($f) or die "$ARGV[0]: $!";
        ]] "${package}" COMMAND_ERROR_IS_FATAL ANY)
    elseif(package MATCHES "\\.tar\\.gz$")
        set(unpacked "${CPACK_TOPLEVEL_DIRECTORY}/sorted-tarball")
        file(REMOVE_RECURSE "${unpacked}")
        file(MAKE_DIRECTORY "${unpacked}")
        execute_process(COMMAND tar -xpzf "${package}" -C "${unpacked}" COMMAND_ERROR_IS_FATAL ANY)
        execute_process(COMMAND chmod -R "u+rwX,go=u,go-w" "${unpacked}" COMMAND_ERROR_IS_FATAL ANY)
        file(GLOB top RELATIVE "${unpacked}" "${unpacked}/*")
        execute_process(
            COMMAND tar --sort=name --format=gnu --owner=root:0 --group=root:0
                        "--mtime=@$ENV{SOURCE_DATE_EPOCH}" -C "${unpacked}" -cf - ${top}
            COMMAND gzip -9 -n
            OUTPUT_FILE "${package}.sorted"
            COMMAND_ERROR_IS_FATAL ANY)
        file(RENAME "${package}.sorted" "${package}")
        file(REMOVE_RECURSE "${unpacked}")
    endif()
endforeach()
