; Brevane - stereo widener
; Copyright (C) 2026 Tessarine
; SPDX-License-Identifier: GPL-3.0-or-later
;
; The Windows installer (make windows-package, built with Debian's makensis). It installs
;   the VST3 bundle        %CommonProgramFiles%\VST3\Brevane.vst3   (where every VST3 host looks)
;   the CLAP plug-in       %CommonProgramFiles%\CLAP\Brevane.clap   (where every CLAP host looks)
;   the Standalone, the renderer, the licences and README   %ProgramFiles%\Tessarine\Brevane
;   a Start-menu entry for the Standalone, and an uninstaller in the system's programs list.
; Silent with /S, as is the uninstaller.
;
; Defined by the build: VERSION (1.0.0), STAGE (the staged files), OUTFILE, SIZE_KB (the
; installed size, for the programs list).

Unicode true
; A 64-bit installer for a 64-bit product: it sees the 64-bit Program Files and registry as they are.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include "MUI2.nsh"
!include "LogicLib.nsh"

!define PRODUCT "Brevane"
!define COMPANY "Tessarine"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${COMPANY} ${PRODUCT}"
!define PRODUCT_KEY "Software\${COMPANY}\${PRODUCT}"
!define VST3_BUNDLE "${PRODUCT}.vst3"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${COMPANY}\${PRODUCT}"
InstallDirRegKey HKLM "${PRODUCT_KEY}" "InstallDir"
BrandingText "${COMPANY} ${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${COMPANY}"
VIAddVersionKey "FileDescription" "${PRODUCT} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Copyright (C) 2026 ${COMPANY}"

!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\${PRODUCT}.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT}"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    SetRegView 64
    ; The programs list and the Start menu are the machine's, for every user.
    SetShellVarContext all
    ; An earlier install's folder, unless the command line names one (/D=...).
    ReadRegStr $0 HKLM "${PRODUCT_KEY}" "InstallDir"
    ${If} $0 != ""
    ${AndIf} $INSTDIR == "$PROGRAMFILES64\${COMPANY}\${PRODUCT}"
        StrCpy $INSTDIR $0
    ${EndIf}
FunctionEnd

Section "${PRODUCT}" Main
    SectionIn RO

    ; File by file, not File /r: a folder's files are read in the file system's order, which
    ; would make the installer's bytes depend on where it was built.
    SetOutPath "$COMMONFILES64\VST3\${VST3_BUNDLE}\Contents\x86_64-win"
    File "${STAGE}\VST3\${VST3_BUNDLE}\Contents\x86_64-win\${VST3_BUNDLE}"

    SetOutPath "$COMMONFILES64\CLAP"
    File "${STAGE}\CLAP\${PRODUCT}.clap"

    SetOutPath "$INSTDIR"
    File "${STAGE}\${PRODUCT}.exe"
    File "${STAGE}\brevane-render.exe"
    File "${STAGE}\LICENSE.txt"
    File "${STAGE}\BrevaneSans-OFL.txt"
    File "${STAGE}\README.md"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${PRODUCT}.exe"

    WriteRegStr HKLM "${PRODUCT_KEY}" "InstallDir" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PRODUCT}.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Section "Uninstall"
    ; Only what the installer put there: a folder is removed when nothing else is left in it. The
    ; common VST3 folder stays, whoever made it; the CLAP folder goes only when it is empty.
    Delete "$COMMONFILES64\VST3\${VST3_BUNDLE}\Contents\x86_64-win\${VST3_BUNDLE}"
    RMDir "$COMMONFILES64\VST3\${VST3_BUNDLE}\Contents\x86_64-win"
    RMDir "$COMMONFILES64\VST3\${VST3_BUNDLE}\Contents"
    RMDir "$COMMONFILES64\VST3\${VST3_BUNDLE}"
    Delete "$COMMONFILES64\CLAP\${PRODUCT}.clap"
    RMDir "$COMMONFILES64\CLAP"

    Delete "$SMPROGRAMS\${PRODUCT}.lnk"

    Delete "$INSTDIR\${PRODUCT}.exe"
    Delete "$INSTDIR\brevane-render.exe"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\BrevaneSans-OFL.txt"
    Delete "$INSTDIR\README.md"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    ; The maker's folder, named after us, when the programs were in it and nothing else is.
    RMDir "$PROGRAMFILES64\${COMPANY}"

    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    DeleteRegKey HKLM "${PRODUCT_KEY}"
    DeleteRegKey /ifempty HKLM "Software\${COMPANY}"
SectionEnd
