#!/usr/bin/env bash
# Each shipped Windows binary imports only DLLs that every 64-bit Windows has: the C and C++
# runtimes, the thread library and the codecs are linked in, so nothing else needs installing.
#   imports.sh OBJDUMP BINARY...
set -euo pipefail
objdump="$1"; shift

# Windows' own DLLs (lower case). msvcrt.dll is the system's C library that MinGW builds on.
system_dlls=" advapi32.dll comdlg32.dll crypt32.dll d2d1.dll dwrite.dll dxgi.dll gdi32.dll imm32.dll \
kernel32.dll msvcrt.dll ole32.dll oleaut32.dll opengl32.dll rpcrt4.dll setupapi.dll shell32.dll \
shlwapi.dll user32.dll uuid.dll version.dll winmm.dll wininet.dll ws2_32.dll wsock32.dll dwmapi.dll \
comctl32.dll uxtheme.dll bcrypt.dll winhttp.dll iphlpapi.dll netapi32.dll dsound.dll ksuser.dll avrt.dll \
mfplat.dll propsys.dll "

status=0
for binary in "$@"; do
  mapfile -t dlls < <("$objdump" -p "$binary" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
  if [ ${#dlls[@]} -eq 0 ]; then echo "FAIL: $binary lists no imports"; status=1; continue; fi
  for dll in "${dlls[@]}"; do
    if [[ "$system_dlls" != *" $dll "* ]]; then
      echo "FAIL: $(basename "$binary") imports $dll, which is not one of Windows' own"; status=1
    fi
  done
  echo "$(basename "$binary"): ${dlls[*]}"
done
exit $status
