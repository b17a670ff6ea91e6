; The Windows installer: both programs with Qt, its plugins and Russian translations and the
; mingw-w64 runtime, a Start-menu entry and an uninstaller that removes exactly what was installed.
; The operator's own files (event logs, devices.xml, settings.ini, backups) stay where they are.
; Built by `make windows`:
;   makensis -DSTAGE=<stage folder> -DVERSION=<x.y.z> -DOUTFILE=<installer> tarsel-control.nsi
; /S installs and uninstalls silently; /D=<folder> chooses the folder.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define NAME "Демодуляторы Tarsel и Tarsel-X"
!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TarselControl"

Name "${NAME}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Tarsel Control"
InstallDirRegKey HKLM "${KEY}" "InstallLocation"
Icon "${STAGE}\..\..\resources\app.ico"
UninstallIcon "${STAGE}\..\..\resources\app.ico"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1049 "ProductName" "${NAME}"
VIAddVersionKey /LANG=1049 "FileDescription" "${NAME}"
VIAddVersionKey /LANG=1049 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "LegalCopyright" "${NAME}"

!include "MUI2.nsh"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

Section "Install"
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    File /r /x installed-files.nsh "${STAGE}\*.*"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    ; Started in the program's folder, which it cannot write, the program works in the user's
    ; data folder (%APPDATA%), where its logs, devices.xml and settings.ini go.
    CreateDirectory "$SMPROGRAMS"
    CreateShortcut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\tarsel-control.exe" "" \
        "$INSTDIR\tarsel-control.exe" 0
    WriteRegStr HKLM "${KEY}" "DisplayName" "${NAME}"
    WriteRegStr HKLM "${KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${KEY}" "DisplayIcon" "$INSTDIR\tarsel-control.exe"
    WriteRegStr HKLM "${KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    !include "${STAGE}\installed-files.nsh"
    Delete "$INSTDIR\uninstall.exe"
    Delete "$SMPROGRAMS\${NAME}.lnk"
    ; Only emptied folders go: logs, names and backups the program left here stay.
    RMDir "$INSTDIR\platforms"
    RMDir "$INSTDIR\styles"
    RMDir "$INSTDIR\translations"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${KEY}"
SectionEnd
