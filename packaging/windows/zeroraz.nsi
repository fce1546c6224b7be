; The Windows installer: zeroraz.exe and zeroraz-cli.exe in Program Files, a Start menu entry
; for the window, the folder on the user's PATH so that zeroraz-cli runs from any console, and
; an uninstaller in Add/Remove programs that takes all of that away again and leaves the
; user's settings (%APPDATA%\zeroraz.ini) and journal (%LOCALAPPDATA%\zeroraz) alone.
;
; Made by packaging/windows/make-package.sh:
;   makensis -INPUTCHARSET UTF8 -DZR_VERSION=2.0.0.0 -DZR_STAGE=DIR -DZR_ICON=ICO
;            -DZR_OUTPUT=SETUP.exe zeroraz.nsi
; ZR_STAGE holds zeroraz.exe, zeroraz-cli.exe and readme.txt as they ship.
; Silent: setup.exe /S [/D=FOLDER], uninstall.exe /S.

!macro ZR_REQUIRE NAME
    !ifndef ${NAME}
        !error "${NAME} is not defined: packaging/windows/make-package.sh defines it"
    !endif
!macroend
!insertmacro ZR_REQUIRE ZR_VERSION
!insertmacro ZR_REQUIRE ZR_STAGE
!insertmacro ZR_REQUIRE ZR_ICON
!insertmacro ZR_REQUIRE ZR_OUTPUT

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
; Program Files and the machine's Add/Remove programs need an administrator.
RequestExecutionLevel admin

!include MUI2.nsh
!include LogicLib.nsh
!include WinMessages.nsh
!include FileFunc.nsh
!include UserPath.nsh

!define ZR_PRODUCT "Zeroraz网页批量修改器"
!define ZR_PUBLISHER "Zeroraz"
!define ZR_HOME_PAGE "http://www.zeroraz.example"
!define ZR_UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Zeroraz"
!define ZR_SHORTCUT "$SMPROGRAMS\${ZR_PRODUCT}.lnk"

Name "${ZR_PRODUCT}"
OutFile "${ZR_OUTPUT}"
InstallDir "$PROGRAMFILES64\Zeroraz"
; An update goes where the last installation went.
InstallDirRegKey HKLM "${ZR_UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

; The setup program's own version, as Explorer shows it.
VIProductVersion ${ZR_VERSION}
VIFileVersion ${ZR_VERSION}
VIAddVersionKey /LANG=0 "ProductName" "${ZR_PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${ZR_VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${ZR_VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${ZR_PRODUCT} ${ZR_VERSION} 安装程序"
VIAddVersionKey /LANG=0 "CompanyName" "${ZR_PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright © 2026 Zeroraz"

!define MUI_ICON "${ZR_ICON}"
!define MUI_UNICON "${ZR_ICON}"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The first language is the one for a system whose language is neither.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"

LangString ZrPathAdded ${LANG_ENGLISH} "Added to your PATH: $0"
LangString ZrPathAdded ${LANG_SIMPCHINESE} "已加入用户的 PATH：$0"
LangString ZrPathPresent ${LANG_ENGLISH} "Already on your PATH: $0"
LangString ZrPathPresent ${LANG_SIMPCHINESE} "已在用户的 PATH 中：$0"
LangString ZrPathRemoved ${LANG_ENGLISH} "Removed from your PATH: $0"
LangString ZrPathRemoved ${LANG_SIMPCHINESE} "已从用户的 PATH 中删除：$0"
LangString ZrPathLeft ${LANG_ENGLISH} "Your PATH was left unchanged ($R0)."
LangString ZrPathLeft ${LANG_SIMPCHINESE} "用户的 PATH 未改动（$R0）。"

Section "Install"
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    File "${ZR_STAGE}/zeroraz.exe"
    File "${ZR_STAGE}/zeroraz-cli.exe"
    File "${ZR_STAGE}/readme.txt"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "${ZR_SHORTCUT}" "$INSTDIR\zeroraz.exe" "" "$INSTDIR\zeroraz.exe" 0

    WriteRegStr HKLM "${ZR_UNINSTALL_KEY}" "DisplayName" "${ZR_PRODUCT}"
    WriteRegStr HKLM "${ZR_UNINSTALL_KEY}" "DisplayVersion" "${ZR_VERSION}"
    WriteRegStr HKLM "${ZR_UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zeroraz.exe,0"
    WriteRegStr HKLM "${ZR_UNINSTALL_KEY}" "Publisher" "${ZR_PUBLISHER}"
    WriteRegStr HKLM "${ZR_UNINSTALL_KEY}" "URLInfoAbout" "${ZR_HOME_PAGE}"
    WriteRegStr HKLM "${ZR_UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${ZR_UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${ZR_UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${ZR_UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${ZR_UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${ZR_UNINSTALL_KEY}" "EstimatedSize" $0

    ; The uninstaller takes out of the PATH only the entry the installer put there, so the
    ; entry is kept with the uninstall key; an entry the user had already is never the
    ; installer's.
    StrCpy $0 "$INSTDIR"
    Call ZrAddToUserPath
    ${If} $R0 == "added"
        DetailPrint "$(ZrPathAdded)"
        WriteRegStr HKLM "${ZR_UNINSTALL_KEY}" "PathEntry" "$0"
        ${If} $R3 == "created"
            WriteRegStr HKLM "${ZR_UNINSTALL_KEY}" "PathValue" "created"
        ${EndIf}
    ${ElseIf} $R0 == "present"
        DetailPrint "$(ZrPathPresent)"
    ${Else}
        DetailPrint "$(ZrPathLeft)"
    ${EndIf}
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    ReadRegStr $0 HKLM "${ZR_UNINSTALL_KEY}" "PathEntry"
    ReadRegStr $R4 HKLM "${ZR_UNINSTALL_KEY}" "PathValue"
    ${If} $0 != ""
        Call un.ZrRemoveFromUserPath
        ${If} $R0 == "removed"
            DetailPrint "$(ZrPathRemoved)"
        ${ElseIf} $R0 != "absent"
            DetailPrint "$(ZrPathLeft)"
        ${EndIf}
    ${EndIf}

    Delete "${ZR_SHORTCUT}"
    ; The installer's files one by one, never the folder's whole content: whatever else the
    ; user keeps in the folder stays, and the folder with it.
    Delete "$INSTDIR\zeroraz.exe"
    Delete "$INSTDIR\zeroraz-cli.exe"
    Delete "$INSTDIR\readme.txt"
    Delete "$INSTDIR\uninstall.exe"
    DeleteRegKey HKLM "${ZR_UNINSTALL_KEY}"
    RMDir "$INSTDIR"
SectionEnd
