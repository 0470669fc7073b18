; shellwave-setup.exe: installs shellwave for all users.
;
;   makensis -NOCD -DSTAGE=<folder> -DVERSION=<version> -DOUTFILE=<setup.exe> shellwave.nsi
;
; STAGE holds shellwave.exe, shellwave.scr, sp_txt1.raw, kar.raw, kar1.3d and
; README-win32.txt (the installer build target stages them).
;
; What it installs:
;   $PROGRAMFILES\shellwave\   the exe, the screen saver, the data, the readme
;                               and Uninstall.exe
;   the system folder          shellwave.scr, where the Screen Saver Settings
;                               dialog lists it (see SaverFolder below)
;   HKLM\Software\shellwave    DataFolder: where the screen saver reads its data
;   HKLM\...\Uninstall\shellwave   the Add/Remove Programs entry
;   Start menu                 shellwave.lnk, starting shellwave.exe in its
;                               data folder
; and, only if chosen ("Use shellwave as the screen saver", or /SCREENSAVER on
; the command line), HKCU\Control Panel\Desktop SCRNSAVE.EXE, keeping what
; was there before in HKCU\Software\shellwave so that the uninstaller can
; give it back.
;
; /S installs silently with the default choices.

Unicode true
SetCompressor /SOLID lzma
; No file times in the archive: the same inputs give the same installer.
SetDateSave off
RequestExecutionLevel admin

!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "x64.nsh"
!include "MUI2.nsh"

!define PRODUCT "shellwave"
!define PUBLISHER "The shellwave developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\shellwave"
!define PRODUCT_KEY "Software\shellwave"
!define DESKTOP_KEY "Control Panel\Desktop"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\shellwave"
ShowInstDetails show
ShowUninstDetails show

; The folder the .scr goes to.  A 32-bit screen saver belongs in the 32-bit
; system folder: on 32-bit Windows that is System32 (what $SYSDIR names); on
; 64-bit Windows it is SysWOW64, where this 32-bit installer's writes to
; $SYSDIR land through file system redirection.  The registry value
; SCRNSAVE.EXE is read by 64-bit Windows without that redirection, so it must
; name SysWOW64 itself there.
Var SaverFolder

!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function FindSaverFolder
  ${If} ${RunningX64}
    StrCpy $SaverFolder "$WINDIR\SysWOW64"
  ${Else}
    StrCpy $SaverFolder "$SYSDIR"
  ${EndIf}
FunctionEnd

Function un.FindSaverFolder
  ${If} ${RunningX64}
    StrCpy $SaverFolder "$WINDIR\SysWOW64"
  ${Else}
    StrCpy $SaverFolder "$SYSDIR"
  ${EndIf}
FunctionEnd

Section "shellwave and its screen saver" SecMain
  SectionIn RO
  SetShellVarContext all

  SetOutPath "$INSTDIR"
  File "${STAGE}/shellwave.exe"
  File "${STAGE}/shellwave.scr"
  File "${STAGE}/sp_txt1.raw"
  File "${STAGE}/kar.raw"
  File "${STAGE}/kar1.3d"
  File "${STAGE}/README-win32.txt"
!if /FileExists "${STAGE}/shellwave-assets.exe"
  File "${STAGE}/shellwave-assets.exe"
!endif
!if /FileExists "${STAGE}/shellwave.html"
  File "${STAGE}/shellwave.html"
!endif
!if /FileExists "${STAGE}/shellwave-import.js"
  File "${STAGE}/shellwave-import.js"
!endif
  ; The page's packages for Wallpaper Engine and Lively Wallpaper.
!if /FileExists "${STAGE}/shellwave-lively.zip"
  File "${STAGE}/shellwave-wallpaper-engine.zip"
  File "${STAGE}/shellwave-lively.zip"
  SetOutPath "$INSTDIR\wallpaper-engine\shellwave"
  File "${STAGE}/wallpaper-engine/shellwave/project.json"
  File "${STAGE}/wallpaper-engine/shellwave/shellwave.html"
  File "${STAGE}/wallpaper-engine/shellwave/preview.png"
  SetOutPath "$INSTDIR"
!endif

  SetOutPath "$SYSDIR"
  File "${STAGE}/shellwave.scr"

  WriteRegStr HKLM "${PRODUCT_KEY}" "DataFolder" "$INSTDIR"

  ; The working folder of a shortcut is the output path when it is made.
  SetOutPath "$INSTDIR"
  CreateShortCut "$SMPROGRAMS\shellwave.lnk" "$INSTDIR\shellwave.exe" "" "" 0 SW_SHOWNORMAL "" \
    "Full-screen animation (Escape ends it)"

  WriteUninstaller "$INSTDIR\Uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\shellwave.exe"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  ${GetSize} "$SYSDIR" "/M=shellwave.scr /S=0K /G=0" $3 $1 $2
  IntOp $0 $0 + $3
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section /o "Use shellwave as the screen saver" SecSaver
  ; The setting as it was before the first install that made this choice
  ; (a reinstall keeps that first record).
  ReadRegStr $0 HKCU "${PRODUCT_KEY}" "ScreenSaverSet"
  ${If} $0 != "1"
    ClearErrors
    ReadRegStr $1 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${IfNot} ${Errors}
      WriteRegStr HKCU "${PRODUCT_KEY}" "PreviousScreenSaver" $1
    ${EndIf}
    ClearErrors
    ReadRegStr $1 HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
    ${IfNot} ${Errors}
      WriteRegStr HKCU "${PRODUCT_KEY}" "PreviousScreenSaveActive" $1
    ${EndIf}
    WriteRegStr HKCU "${PRODUCT_KEY}" "ScreenSaverSet" "1"
  ${EndIf}
  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$SaverFolder\shellwave.scr"
  WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "1"
  ; SPI_SETSCREENSAVEACTIVE, on, SPIF_SENDCHANGE: running programs learn of it.
  System::Call 'user32::SystemParametersInfoW(i 17, i 1, p 0, i 2)'
SectionEnd

Function .onInit
  Call FindSaverFolder
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/SCREENSAVER" $1
  ${IfNot} ${Errors}
    SectionSetFlags ${SecSaver} ${SF_SELECTED}
  ${EndIf}
FunctionEnd

Function un.onInit
  Call un.FindSaverFolder
FunctionEnd

Section "Uninstall"
  SetShellVarContext all

  ; The screen saver setting goes back to what it was, but only if it is
  ; still shellwave: a choice made since then stays.
  ReadRegStr $0 HKCU "${PRODUCT_KEY}" "ScreenSaverSet"
  ReadRegStr $1 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} $0 == "1"
  ${AndIf} $1 == "$SaverFolder\shellwave.scr"
    ClearErrors
    ReadRegStr $2 HKCU "${PRODUCT_KEY}" "PreviousScreenSaver"
    ${If} ${Errors}
      DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${Else}
      WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" $2
    ${EndIf}
    ClearErrors
    ReadRegStr $2 HKCU "${PRODUCT_KEY}" "PreviousScreenSaveActive"
    ${If} ${Errors}
      DeleteRegValue HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
    ${Else}
      WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" $2
    ${EndIf}
  ${EndIf}
  DeleteRegKey HKCU "${PRODUCT_KEY}"

  Delete "$SMPROGRAMS\shellwave.lnk"
  Delete "$SYSDIR\shellwave.scr"
  Delete "$INSTDIR\shellwave.exe"
  Delete "$INSTDIR\shellwave.scr"
  Delete "$INSTDIR\sp_txt1.raw"
  Delete "$INSTDIR\kar.raw"
  Delete "$INSTDIR\kar1.3d"
  Delete "$INSTDIR\shellwave-assets.exe"
  Delete "$INSTDIR\shellwave.html"
  Delete "$INSTDIR\shellwave-import.js"
  Delete "$INSTDIR\shellwave-wallpaper-engine.zip"
  Delete "$INSTDIR\shellwave-lively.zip"
  Delete "$INSTDIR\wallpaper-engine\shellwave\project.json"
  Delete "$INSTDIR\wallpaper-engine\shellwave\shellwave.html"
  Delete "$INSTDIR\wallpaper-engine\shellwave\preview.png"
  RMDir "$INSTDIR\wallpaper-engine\shellwave"
  RMDir "$INSTDIR\wallpaper-engine"
  Delete "$INSTDIR\README-win32.txt"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"

  DeleteRegKey HKLM "${PRODUCT_KEY}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
