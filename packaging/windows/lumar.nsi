; The Windows installer: lumar.exe (the window), lumar-cli.exe (the console program), a
; Start-menu entry and an uninstaller, for all users under Program Files.
;
;   makensis -DVERSION=0.1 -DFILE_VERSION=0.1.0.0 -DBIN=<folder of the programs> \
;            -DOUTFILE=LumarSetup-0.1.exe lumar.nsi
;
; Silent: LumarSetup-<version>.exe /S [/D=C:\folder], then "<folder>\Uninstall.exe" /S.

!ifndef VERSION | FILE_VERSION | BIN | OUTFILE
  !error "lumar.nsi: define VERSION, FILE_VERSION (four numbers), BIN and OUTFILE"
!endif

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
RequestExecutionLevel admin

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumar"

Name "Lumar ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Lumar"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"

VIProductVersion "${FILE_VERSION}"
VIFileVersion "${FILE_VERSION}"
VIAddVersionKey /LANG=1055 "ProductName" "Lumar"
VIAddVersionKey /LANG=1055 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1055 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1055 "FileDescription" "Lumar kurulumu"
VIAddVersionKey /LANG=1055 "LegalCopyright" "Lumar"

!include "MUI2.nsh"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Turkish"

Function .onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

Function un.onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

Section
  SetOutPath "$INSTDIR"
  File "${BIN}/lumar.exe"
  File "${BIN}/lumar-cli.exe"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Lumar.lnk" "$INSTDIR\lumar.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Lumar"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\lumar.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$INSTDIR\lumar.exe"
  Delete "$INSTDIR\lumar-cli.exe"
  ; The logs the check modes write beside the program when no path is given.
  Delete "$INSTDIR\SelfTests.log"
  Delete "$INSTDIR\IllustratorTests.log"
  Delete "$INSTDIR\Startup.log"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Lumar.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
