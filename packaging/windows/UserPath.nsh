; The user's PATH (HKCU\Environment, value "Path") with one entry added or taken out, and
; every other byte of it kept.
;
; NSIS's own registry and string instructions pass values through variables of at most
; NSIS_MAX_STRLEN characters (1024 in Debian's nsis), and a user's PATH may hold up to 32767:
; going through them would cut a long PATH short. So the value is read into a buffer of its
; own, searched and changed there, and written back from it, all through the System plugin
; and the registry functions of advapi32; no part of it ever passes through a variable. The
; value keeps its type (REG_EXPAND_SZ stays unexpanded); a value of any other type is left
; alone.

!define ZR_HKEY_CURRENT_USER 0xFFFFFFFF80000001 ; HKEY_CURRENT_USER as a 64-bit handle
!define ZR_RRF_PATH_TYPES 0x10000006 ; RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND
!define ZR_REG_SZ 1
!define ZR_ERROR_FILE_NOT_FOUND 2
!define ZR_CSTR_EQUAL 2

; The functions, once for the installer and once, with UN set to "un.", for the uninstaller.
!macro ZR_USER_PATH_FUNCTIONS UN

; Reads the user's PATH into a new zeroed buffer with room for $1 more characters.
; Out: $R0 "ok", "none" (there is no such value; the buffer is empty) or "error CODE";
;      $R1 the buffer (0 on error; free it with System::Free); $R2 the value's type.
Function ${UN}ZrReadUserPath
    StrCpy $R0 ""
    StrCpy $R1 0
    StrCpy $R2 ${ZR_REG_SZ}
    StrCpy $7 0
    System::Call 'advapi32::RegGetValueW(p ${ZR_HKEY_CURRENT_USER}, w "Environment", w "Path", \
        i ${ZR_RRF_PATH_TYPES}, *i .R2, p 0, *i r7r7) i .r9'
    ${If} $9 = ${ZR_ERROR_FILE_NOT_FOUND}
        StrCpy $R0 "none"
        StrCpy $R2 ${ZR_REG_SZ}
        StrCpy $7 0
    ${ElseIf} $9 <> 0
        StrCpy $R0 "error $9"
        Return
    ${EndIf}
    ; The size read covers the value and its terminating NUL; room for $1 more characters and
    ; a spare NUL come on top. System::Alloc gives zeroed memory.
    IntOp $8 $1 + 2
    IntOp $8 $8 * 2
    IntOp $8 $8 + $7
    System::Alloc $8
    Pop $R1
    ${If} $R0 == "none"
        StrCpy $R0 "none"
        Return
    ${EndIf}
    ; A value that grew since its size was read fails here (ERROR_MORE_DATA) and is left alone.
    System::Call 'advapi32::RegGetValueW(p ${ZR_HKEY_CURRENT_USER}, w "Environment", w "Path", \
        i ${ZR_RRF_PATH_TYPES}, *i .R2, p R1, *i r7r7) i .r9'
    ${If} $9 <> 0
        System::Free $R1
        StrCpy $R1 0
        StrCpy $R0 "error $9"
        Return
    ${EndIf}
    StrCpy $R0 "ok"
FunctionEnd

; Finds $0 as a whole entry of the PATH in buffer $R1, its letters' case aside, as Windows
; compares paths. Out: $1 its offset in characters, -1 when it is not there; $2 its length.
Function ${UN}ZrFindPathEntry
    StrLen $2 $0
    StrCpy $1 -1
    StrCpy $3 $R1
    ${Do}
        System::Call 'shlwapi::StrChrW(p r3, i 59) p .r4' ; the next ";"
        ${If} $4 == 0
            System::Call 'kernel32::lstrlenW(p r3) i .r5'
        ${Else}
            IntPtrOp $5 $4 - $3
            IntOp $5 $5 / 2
        ${EndIf}
        ${If} $5 = $2
        ${AndIf} $2 > 0
            System::Call 'kernel32::CompareStringOrdinal(p r3, i r5, w r0, i r2, i 1) i .r6'
            ${If} $6 = ${ZR_CSTR_EQUAL}
                IntPtrOp $1 $3 - $R1
                IntOp $1 $1 / 2
                Return
            ${EndIf}
        ${EndIf}
        ${If} $4 == 0
            Return
        ${EndIf}
        IntPtrOp $3 $4 + 2
    ${Loop}
FunctionEnd

; Writes the PATH in buffer $R1 back with type $R2. Out: $9 0 on success, else the error.
Function ${UN}ZrWriteUserPath
    System::Call 'kernel32::lstrlenW(p R1) i .r8'
    IntOp $8 $8 + 1
    IntOp $8 $8 * 2
    System::Call 'advapi32::RegSetKeyValueW(p ${ZR_HKEY_CURRENT_USER}, w "Environment", \
        w "Path", i R2, p R1, i r8) i .r9'
FunctionEnd

; Tells running programs (Explorer above all) that the environment changed, so that a console
; opened from now on sees the new PATH.
Function ${UN}ZrAnnounceEnvironment
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
FunctionEnd

!macroend

!insertmacro ZR_USER_PATH_FUNCTIONS ""
!insertmacro ZR_USER_PATH_FUNCTIONS "un."

; Adds $0 at the end of the user's PATH unless it is an entry there already; a PATH that held
; anything gets ";" before it. Out: $R0 "added" (with $R3 "created" when there was no PATH
; value before), "present", or why the PATH was left alone.
Function ZrAddToUserPath
    StrLen $1 $0
    IntOp $1 $1 + 1
    StrCpy $R3 ""
    Call ZrReadUserPath
    ${If} $R0 == "none"
        StrCpy $R3 "created"
    ${ElseIf} $R0 != "ok"
        Return
    ${EndIf}
    Call ZrFindPathEntry
    ${If} $1 <> -1
        StrCpy $R0 "present"
    ${Else}
        System::Call 'kernel32::lstrlenW(p R1) i .r8'
        ${If} $8 > 0
            System::Call 'kernel32::lstrcatW(p R1, w ";")'
        ${EndIf}
        System::Call 'kernel32::lstrcatW(p R1, w r0)'
        Call ZrWriteUserPath
        ${If} $9 = 0
            StrCpy $R0 "added"
            Call ZrAnnounceEnvironment
        ${Else}
            StrCpy $R0 "error $9"
        ${EndIf}
    ${EndIf}
    System::Free $R1
FunctionEnd

; Takes the entry $0 out of the user's PATH with the ";" that ZrAddToUserPath put before it
; (or, for the first entry, the one after it). A PATH left empty is deleted when $R4 is
; "created", that is when the installer made it. Out: $R0 "removed", "absent", or why the PATH
; was left alone.
Function un.ZrRemoveFromUserPath
    StrCpy $1 0
    Call un.ZrReadUserPath
    ${If} $R0 == "none"
        StrCpy $R0 "absent"
    ${EndIf}
    ${If} $R0 != "ok"
        ${If} $R1 != 0
            System::Free $R1
        ${EndIf}
        Return
    ${EndIf}
    Call un.ZrFindPathEntry
    ${If} $1 = -1
        StrCpy $R0 "absent"
        System::Free $R1
        Return
    ${EndIf}
    ; Cut [$5, $6) out of the $3 characters: the entry with the ";" before it, else the
    ; entry with the ";" after it, else the whole.
    System::Call 'kernel32::lstrlenW(p R1) i .r3'
    IntOp $4 $1 + $2
    ${If} $1 > 0
        IntOp $5 $1 - 1
        StrCpy $6 $4
    ${ElseIf} $4 < $3
        StrCpy $5 $1
        IntOp $6 $4 + 1
    ${Else}
        StrCpy $5 0
        StrCpy $6 $3
    ${EndIf}
    ; What follows the cut, its NUL included, moves down to where the cut began.
    IntOp $7 $3 - $6
    IntOp $7 $7 + 1
    IntOp $7 $7 * 2
    IntOp $8 $5 * 2
    IntPtrOp $8 $R1 + $8
    IntOp $9 $6 * 2
    IntPtrOp $9 $R1 + $9
    System::Call 'kernel32::RtlMoveMemory(p r8, p r9, p r7)'
    System::Call 'kernel32::lstrlenW(p R1) i .r3'
    ${If} $3 = 0
    ${AndIf} $R4 == "created"
        System::Call 'advapi32::RegDeleteKeyValueW(p ${ZR_HKEY_CURRENT_USER}, w "Environment", \
            w "Path") i .r9'
    ${Else}
        Call un.ZrWriteUserPath
    ${EndIf}
    ${If} $9 = 0
        StrCpy $R0 "removed"
        Call un.ZrAnnounceEnvironment
    ${Else}
        StrCpy $R0 "error $9"
    ${EndIf}
    System::Free $R1
FunctionEnd
