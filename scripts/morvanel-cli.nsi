; The installer of morvanel-cli for 64-bit Windows, made by scripts/windows-cross:
;   makensis -DSTAGE=<installed tree: bin/, share/morvanel/> -DOUTFILE=<setup.exe> scripts/morvanel-cli.nsi
; It puts the tool and the bundled history in one folder with an uninstaller, and nothing anywhere else: the
; tool makes RODA.db in %LOCALAPPDATA%\morvanel at its first start. /S installs and uninstalls silently.
Unicode true
Target amd64-unicode
Name "Morvanel CLI"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Morvanel"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section
  SetOutPath "$INSTDIR\bin"
  File "${STAGE}/bin/morvanel-cli.exe"
  File "${STAGE}/bin/libtbb12.dll"
  SetOutPath "$INSTDIR\share\morvanel"
  File "${STAGE}/share/morvanel/xsmb.csv"
  WriteUninstaller "$INSTDIR\uninstall.exe"
SectionEnd

; Removes what the installer put there, by name: the user's data in %LOCALAPPDATA%\morvanel stays.
Section "Uninstall"
  Delete "$INSTDIR\bin\morvanel-cli.exe"
  Delete "$INSTDIR\bin\libtbb12.dll"
  Delete "$INSTDIR\share\morvanel\xsmb.csv"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR\share\morvanel"
  RMDir "$INSTDIR\share"
  RMDir "$INSTDIR\bin"
  RMDir "$INSTDIR"
SectionEnd
