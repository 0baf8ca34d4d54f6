; Pelvaro installer for Windows, built on Linux with makensis (scripts/windows installer).
;
; Defines given by the build script:
;   VERSION     the project's version
;   OUTFILE     the installer to write
;   SARVIK, LUMENO, SARVIKD, LUMENOCLI   the four programs
;   LUMENOCLIPDF  the PDF module of lumeno-cli (it looks for it beside itself)
;   QTDIR       Qt for Windows (bin/, plugins/, translations/)
;   RUNTIME     a folder holding the mingw runtime DLLs
;   HELPDIR     the repository's help/ folder
;
; Silent install for a technician: pelvaro-setup-<version>.exe /S /KEY=<16 characters> /ARCHIVE=<folder>
; (optionally /D=<install folder>, last). A wrong key or a folder that cannot be created stops the
; installer before anything is written, with exit code 2 and the message in %TEMP%\pelvaro-setup.log.

; A 64-bit installer for the 64-bit programs (it also runs where only 64-bit Wine is present).
Target amd64-unicode
; zlib keeps the build quick; lzma would save about a fifth of the size at several times the time.
SetCompressor /SOLID zlib
RequestExecutionLevel admin
ManifestDPIAware true

!include MUI2.nsh
!include nsDialogs.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include x64.nsh

!define PRODUCT "Pelvaro"
!define SETTINGS_KEY "SOFTWARE\Maltorvia\Pelvaro"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Pelvaro"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION}"

Var FrameKey
Var ArchiveDir
Var SettingsError
Var KeyField
Var ArchiveField

!define MUI_ABORTWARNING
!define MUI_UNABORTWARNING
!insertmacro MUI_PAGE_DIRECTORY
Page custom SettingsPage SettingsPageLeave
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "Pelvaro został zainstalowany. Sarvik uruchamia się przy logowaniu każdego użytkownika."
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "Programy Pelvaro zostaną usunięte. Archiwum kopii wydruków i ustawienia instalacji (klucz szyfrowania ramek, folder archiwum) zostaną zachowane."
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Polish"

; ---------------------------------------------------------------------------------------------
; Checks of the installation settings, shared by the page and the silent install.

; Every character of the key must be printable ASCII (space to tilde).
!define PRINTABLE " !$\"#$$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\]^_`abcdefghijklmnopqrstuvwxyz{|}~"

; Sets $SettingsError to a Polish message, or to "" when $FrameKey is right.
Function CheckFrameKey
    Push $0
    Push $1
    Push $2
    Push $3
    StrCpy $SettingsError ""
    StrLen $0 $FrameKey
    ${If} $0 != 16
        StrCpy $SettingsError "Klucz szyfrowania ramek musi mieć dokładnie 16 znaków (podano $0)."
        Goto done
    ${EndIf}
    StrCpy $1 0
    ${Do}
        StrCpy $2 $FrameKey 1 $1
        StrCpy $3 0
        ${Do}
            StrCpy $0 "${PRINTABLE}" 1 $3
            ${If} $0 == ""
                StrCpy $SettingsError "Klucz szyfrowania ramek może zawierać tylko drukowalne znaki ASCII (bez polskich liter)."
                Goto done
            ${EndIf}
            StrCmpS $0 $2 0 +2
            ${ExitDo}
            IntOp $3 $3 + 1
        ${Loop}
        IntOp $1 $1 + 1
    ${LoopUntil} $1 >= 16
done:
    Pop $3
    Pop $2
    Pop $1
    Pop $0
FunctionEnd

; Normalises $ArchiveDir to an absolute folder with backslashes ending in "\", creates it, and sets
; $SettingsError when it is not absolute or cannot be created.
Function CheckArchiveDir
    Push $0
    Push $1
    Push $2
    StrCpy $SettingsError ""
    ; Forward slashes become backslashes: the programs store and show the native form.
    StrCpy $1 ""
    StrCpy $2 0
    ${Do}
        StrCpy $0 $ArchiveDir 1 $2
        ${If} $0 == ""
            ${ExitDo}
        ${EndIf}
        ${If} $0 == "/"
            StrCpy $0 "\"
        ${EndIf}
        StrCpy $1 "$1$0"
        IntOp $2 $2 + 1
    ${Loop}
    StrCpy $ArchiveDir $1
    StrCpy $0 $ArchiveDir 2 1
    StrCpy $1 $ArchiveDir 2
    ${If} $0 != ":\"
    ${AndIf} $1 != "\\"
        StrCpy $SettingsError "Folder archiwum musi być pełną ścieżką, np. C:\Pelvaro\Archiwum\."
        Goto done
    ${EndIf}
    StrCpy $0 $ArchiveDir 1 -1
    ${If} $0 != "\"
        StrCpy $ArchiveDir "$ArchiveDir\"
    ${EndIf}
    ClearErrors
    CreateDirectory $ArchiveDir
    ${IfNot} ${FileExists} "$ArchiveDir*.*"
        StrCpy $SettingsError "Nie można utworzyć folderu archiwum $ArchiveDir. Wybierz inny folder lub sprawdź uprawnienia."
    ${EndIf}
done:
    Pop $2
    Pop $1
    Pop $0
FunctionEnd

; Stops the installer with $SettingsError: a message box, or in silent mode a line in
; %TEMP%\pelvaro-setup.log and exit code 2.
Function StopWithSettingsError
    ${If} ${Silent}
        FileOpen $0 "$TEMP\pelvaro-setup.log" a
        FileSeek $0 0 END
        FileWriteUTF16LE $0 "Instalacja przerwana: $SettingsError$\r$\n"
        FileClose $0
        SetErrorLevel 2
        Quit
    ${EndIf}
    MessageBox MB_ICONSTOP|MB_OK "$SettingsError"
FunctionEnd

; Value of a command-line option such as /KEY= (name on the stack, value left on the stack, "" when
; absent). Forms: /KEY=value (up to the next " /" or the end), /KEY="value with spaces" and
; "/KEY=value with spaces". FileFunc's GetOptions is not used: it cuts values at any "/".
Function GetCommandOption
    Exch $0    ; option name
    Push $1    ; command line, with a leading space
    Push $2    ; position
    Push $3    ; scratch
    Push $4    ; length of the name
    Push $5    ; closing delimiter
    Push $6    ; value
    ${GetParameters} $1
    StrCpy $1 " $1"
    StrLen $4 $0
    StrCpy $6 ""
    StrCpy $2 0
    ${Do}
        StrCpy $3 $1 1 $2
        ${If} $3 == ""
            ${ExitDo}
        ${EndIf}
        IntOp $2 $2 + 1
        ${If} $3 == " "
            StrCpy $5 " /"
        ${ElseIf} $3 == '"'
            StrCpy $5 '"'
        ${Else}
            ${Continue}
        ${EndIf}
        StrCpy $3 $1 $4 $2
        ${If} $3 != $0
            ${Continue}
        ${EndIf}
        IntOp $2 $2 + $4
        StrCpy $3 $1 1 $2
        ${If} $3 == '"'
        ${AndIf} $5 == " /"
            StrCpy $5 '"'
            IntOp $2 $2 + 1
        ${EndIf}
        StrLen $4 $5
        ${Do}
            StrCpy $3 $1 $4 $2
            ${If} $3 == $5
            ${OrIf} $3 == ""
                ${ExitDo}
            ${EndIf}
            StrCpy $3 $1 1 $2
            StrCpy $6 "$6$3"
            IntOp $2 $2 + 1
        ${Loop}
        ${ExitDo}
    ${Loop}
    ; An unquoted value ends before the spaces that separate it from the next option.
    ${If} $5 == " /"
        ${Do}
            StrCpy $3 $6 1 -1
            ${If} $3 != " "
                ${ExitDo}
            ${EndIf}
            StrCpy $6 $6 -1
        ${Loop}
    ${EndIf}
    StrCpy $0 $6
    Pop $6
    Pop $5
    Pop $4
    Pop $3
    Pop $2
    Pop $1
    Exch $0
FunctionEnd

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_ICONSTOP "Pelvaro wymaga 64-bitowego systemu Windows." /SD IDOK
        SetErrorLevel 3
        Quit
    ${EndIf}
    SetRegView 64
    ${If} ${Silent}
        Push "/KEY="
        Call GetCommandOption
        Pop $FrameKey
        Push "/ARCHIVE="
        Call GetCommandOption
        Pop $ArchiveDir
        Call CheckFrameKey
        ${If} $SettingsError == ""
            Call CheckArchiveDir
        ${EndIf}
        ${If} $SettingsError != ""
            Call StopWithSettingsError
        ${EndIf}
    ${Else}
        ; Offer what an earlier installation set.
        ReadRegStr $FrameKey HKLM "${SETTINGS_KEY}\Options" "Frame key"
        ReadRegStr $ArchiveDir HKLM "${SETTINGS_KEY}\Directories" "Archives"
        ${If} $ArchiveDir == ""
            StrCpy $ArchiveDir "C:\Pelvaro\Archiwum\"
        ${EndIf}
    ${EndIf}
FunctionEnd

; ---------------------------------------------------------------------------------------------
; The page of the installation settings.

Function SettingsPage
    !insertmacro MUI_HEADER_TEXT "Ustawienia instalacji" "Klucz szyfrowania ramek drukarki i folder archiwum kopii wydruków."
    nsDialogs::Create 1018
    Pop $0
    ${NSD_CreateLabel} 0 0 100% 24u "Klucz szyfrowania ramek: dokładnie 16 znaków ASCII, taki sam jak w drukarce."
    Pop $0
    ${NSD_CreatePassword} 0 26u 100% 12u $FrameKey
    Pop $KeyField
    ${NSD_CreateLabel} 0 50u 100% 12u "Folder archiwum (zostanie utworzony, jeśli go nie ma):"
    Pop $0
    ${NSD_CreateDirRequest} 0 64u 80% 12u $ArchiveDir
    Pop $ArchiveField
    ${NSD_CreateBrowseButton} 82% 63u 18% 14u "Przeglądaj..."
    Pop $0
    ${NSD_OnClick} $0 BrowseArchive
    nsDialogs::Show
FunctionEnd

Function BrowseArchive
    ${NSD_GetText} $ArchiveField $0
    nsDialogs::SelectFolderDialog "Wybierz folder archiwum" $0
    Pop $0
    ${If} $0 != error
        ${NSD_SetText} $ArchiveField $0
    ${EndIf}
FunctionEnd

Function SettingsPageLeave
    ${NSD_GetText} $KeyField $FrameKey
    ${NSD_GetText} $ArchiveField $ArchiveDir
    Call CheckFrameKey
    ${If} $SettingsError == ""
        Call CheckArchiveDir
    ${EndIf}
    ${If} $SettingsError != ""
        Call StopWithSettingsError
        Abort
    ${EndIf}
FunctionEnd

; ---------------------------------------------------------------------------------------------

Section "Pelvaro"
    SetRegView 64
    SetShellVarContext all
    SetOutPath $INSTDIR
    File "/oname=Sarvik.exe" "${SARVIK}"
    File "/oname=Lumeno.exe" "${LUMENO}"
    File "/oname=sarvikd.exe" "${SARVIKD}"
    File "/oname=lumeno-cli.exe" "${LUMENOCLI}"
    File "/oname=lumeno-cli-pdf.dll" "${LUMENOCLIPDF}"
    File "${QTDIR}/bin/Qt6Core.dll"
    File "${QTDIR}/bin/Qt6Gui.dll"
    File "${QTDIR}/bin/Qt6Widgets.dll"
    File "${QTDIR}/bin/Qt6Network.dll"
    File "${QTDIR}/bin/Qt6PrintSupport.dll"
    File "${QTDIR}/bin/Qt6SerialPort.dll"
    File "${RUNTIME}/*.dll"
    SetOutPath $INSTDIR\platforms
    File "${QTDIR}/plugins/platforms/qwindows.dll"
!if /FileExists "${QTDIR}/plugins/styles/*.dll"
    SetOutPath $INSTDIR\styles
    File "${QTDIR}/plugins/styles/*.dll"
!endif
!if /FileExists "${QTDIR}/plugins/printsupport/*.dll"
    SetOutPath $INSTDIR\printsupport
    File "${QTDIR}/plugins/printsupport/*.dll"
!endif
    ; Qt's own Polish: the buttons and dialogs Qt draws.
    SetOutPath $INSTDIR\translations
    File "${QTDIR}/translations/qtbase_pl.qm"
    File "${QTDIR}/translations/qtserialport_pl.qm"
    ; The programs look for help\<program>\ beside themselves.
    SetOutPath $INSTDIR\help
    File /r "${HELPDIR}/sarvik"
    File /r "${HELPDIR}/lumeno"
    SetOutPath $INSTDIR

    WriteRegStr HKLM "${SETTINGS_KEY}\Options" "Frame key" $FrameKey
    WriteRegStr HKLM "${SETTINGS_KEY}\Directories" "Archives" $ArchiveDir

    CreateDirectory "$SMPROGRAMS\Pelvaro"
    CreateShortcut "$SMPROGRAMS\Pelvaro\Sarvik.lnk" "$INSTDIR\Sarvik.exe"
    CreateShortcut "$SMPROGRAMS\Pelvaro\Lumeno.lnk" "$INSTDIR\Lumeno.exe"
    CreateShortcut "$SMPROGRAMS\Pelvaro\Odinstaluj Pelvaro.lnk" "$INSTDIR\uninstall.exe"
    WriteRegStr HKLM "${RUN_KEY}" "Sarvik" '"$INSTDIR\Sarvik.exe"'

    WriteUninstaller "$INSTDIR\uninstall.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Pelvaro"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Maltorvia"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The uninstaller removes the programs only: the archive and HKLM\SOFTWARE\Maltorvia\Pelvaro stay.
Function un.onInit
    SetRegView 64
FunctionEnd

Section "Uninstall"
    SetShellVarContext all
    DeleteRegValue HKLM "${RUN_KEY}" "Sarvik"
    Delete "$SMPROGRAMS\Pelvaro\Sarvik.lnk"
    Delete "$SMPROGRAMS\Pelvaro\Lumeno.lnk"
    Delete "$SMPROGRAMS\Pelvaro\Odinstaluj Pelvaro.lnk"
    RMDir "$SMPROGRAMS\Pelvaro"
    Delete "$INSTDIR\Sarvik.exe"
    Delete "$INSTDIR\Lumeno.exe"
    Delete "$INSTDIR\sarvikd.exe"
    Delete "$INSTDIR\lumeno-cli.exe"
    Delete "$INSTDIR\*.dll"   ; Qt, the runtime and lumeno-cli's PDF module
    RMDir /r "$INSTDIR\platforms"
    RMDir /r "$INSTDIR\styles"
    RMDir /r "$INSTDIR\printsupport"
    RMDir /r "$INSTDIR\translations"
    RMDir /r "$INSTDIR\help"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    ReadRegStr $0 HKLM "${SETTINGS_KEY}\Directories" "Archives"
    MessageBox MB_ICONINFORMATION|MB_OK "Programy Pelvaro zostały usunięte. Archiwum kopii wydruków ($0) i ustawienia instalacji (HKLM\${SETTINGS_KEY}) zostały zachowane." /SD IDOK
SectionEnd
