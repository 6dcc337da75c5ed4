; The Windows installer, made by scripts/package-windows.sh with Debian's makensis:
;   makensis -DVERSION=1.1 -DVERSION_QUAD=1.1.0.0 -DSTAGE=DIR -DOUTFILE=FILE korvale.nsi
; It installs what the zip holds (STAGE: the programs, README.txt, LICENSE.txt) into
; Program Files\KORVALE for every user, a Start-menu entry for the window where the package
; has korvale.exe, and an uninstaller registered in Add/Remove Programs. /S installs and
; uninstalls silently. The settings in HKLM\Software\Brellmoor\KORVALE and the logs are the
; user's and stay.
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\KORVALE"

Name "KORVALE ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\KORVALE"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
LicenseData "${STAGE}/LICENSE.txt"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION_QUAD}"
VIFileVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=1033 "ProductName" "KORVALE"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "KORVALE ${VERSION} setup: DTMF telemetry receiver"
VIAddVersionKey /LANG=1033 "CompanyName" "Brellmoor"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (C) 2026 Brellmoor. GNU General Public License, version 3 or later"

Page license
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "KORVALE"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${STAGE}/*.exe"
  File "${STAGE}/README.txt"
  File "${STAGE}/LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

!if /FileExists "${STAGE}/korvale.exe"
  ; The window writes its log in the folder it starts in: from the Start menu, a folder of the
  ; public documents that every user may write to (Program Files is only an administrator's).
  CreateDirectory "$DOCUMENTS\KORVALE"
  SetOutPath "$DOCUMENTS\KORVALE"
  CreateDirectory "$SMPROGRAMS\KORVALE"
  CreateShortcut "$SMPROGRAMS\KORVALE\KORVALE.lnk" "$INSTDIR\korvale.exe" "" "$INSTDIR\korvale.exe" 0 \
                 SW_SHOWNORMAL "" "DTMF telemetry receiver"
  CreateShortcut "$SMPROGRAMS\KORVALE\README.lnk" "$INSTDIR\README.txt"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\korvale.exe"
!endif

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "KORVALE"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Brellmoor"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\KORVALE\KORVALE.lnk"
  Delete "$SMPROGRAMS\KORVALE\README.lnk"
  RMDir "$SMPROGRAMS\KORVALE"
  Delete "$INSTDIR\korvale*.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  RMDir "$DOCUMENTS\KORVALE" ; only when empty: the logs stay
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
