; The Windows installer: the zip's files in Program Files, a Start-menu folder, an optional
; desktop shortcut and an uninstaller in "Apps and features". The copy is marked as installed
; (Trevalo.installed beside trevalo.exe), so that it keeps its settings in %APPDATA%\Trevalo
; and its results in Documents. Made by scripts/package-windows:
;   makensis -INPUTCHARSET UTF8 -DVERSION_FILE=<build>/src/win32view/TrevaloVersion.nsh
;            -DSTAGE=<the zip's folder> -DMARK=<mark file> -DICON=<trevalo.ico>
;            -DOUTFILE=<setup.exe> trevalo.nsi
; The version file is the build's, made with the version resource of trevalo.exe.
; Silent: setup.exe /S [/NODESKTOP] [/D=<folder>]; uninstall.exe /S.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true
ManifestSupportedOS Win10

!include "${VERSION_FILE}"
!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include Sections.nsh
!include WinVer.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Trevalo"
!define GUIDE "Руководство.html"
!define QUICK_START "Быстрый старт.txt"
!define MENU_FOLDER "$SMPROGRAMS\Trevalo"

Name "Trevalo ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Trevalo"
; A second install goes where the first one is.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Trevalo ${VERSION}"

; The installer's own properties carry the program's version.
VIProductVersion "${VERSION_QUAD}"
VIFileVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=1049 "ProductName" "Trevalo"
VIAddVersionKey /LANG=1049 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "FileDescription" "Установка Trevalo"
VIAddVersionKey /LANG=1049 "CompanyName" "Trevalo"
VIAddVersionKey /LANG=1049 "LegalCopyright" "Copyright 2026 The Trevalo developers (MIT)"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
; The guide, not the program: a program started from here would run as the administrator.
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\${GUIDE}"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Открыть руководство"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

Section "Trevalo" SecProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${STAGE}\trevalo.exe"
  File "${STAGE}\trevalo-read.exe"
  File "${STAGE}\trevalo-ini.exe"
  File "${STAGE}\${GUIDE}"
  File "${STAGE}\${QUICK_START}"
  File "${STAGE}\LICENSE.txt"
  File "/oname=Trevalo.installed" "${MARK}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "${MENU_FOLDER}"
  CreateShortcut "${MENU_FOLDER}\Trevalo.lnk" "$INSTDIR\trevalo.exe"
  CreateShortcut "${MENU_FOLDER}\Руководство Trevalo.lnk" "$INSTDIR\${GUIDE}"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Trevalo"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Trevalo developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\trevalo.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Ярлык на рабочем столе" SecDesktop
  CreateShortcut "$DESKTOP\Trevalo.lnk" "$INSTDIR\trevalo.exe"
SectionEnd

Function .onInit
  ; The program's paths and texts are UTF-8 through the process's code page, which Windows
  ; gives from 10 version 1903 (build 18362) on.
  ${IfNot} ${AtLeastBuild} 18362
    MessageBox MB_ICONSTOP "Для Trevalo нужна Windows 10 версии 1903 или новее." /SD IDOK
    Abort
  ${EndIf}
  SetShellVarContext all
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/NODESKTOP" $1
  ${IfNot} ${Errors}
    !insertmacro UnselectSection ${SecDesktop}
  ${EndIf}
FunctionEnd

Function un.onInit
  SetShellVarContext all
FunctionEnd

; Only what the installer put there: a Trevalo.ini or results someone keeps beside the program
; stay, and so does the folder then.
Section "Uninstall"
  Delete "$INSTDIR\trevalo.exe"
  Delete "$INSTDIR\trevalo-read.exe"
  Delete "$INSTDIR\trevalo-ini.exe"
  Delete "$INSTDIR\${GUIDE}"
  Delete "$INSTDIR\${QUICK_START}"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\Trevalo.installed"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  Delete "${MENU_FOLDER}\Trevalo.lnk"
  Delete "${MENU_FOLDER}\Руководство Trevalo.lnk"
  RMDir "${MENU_FOLDER}"
  Delete "$DESKTOP\Trevalo.lnk"

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
