; Setting files (.QDP70) open in the program, with its icon; the file type is named in the
; installer's language.
SetRegView 64
WriteRegStr HKCR ".QDP70" "" "QUELDBLD.SettingFile"
StrCmp $LANGUAGE 1041 queld_type_japanese
WriteRegStr HKCR "QUELDBLD.SettingFile" "" "QUELD setting file"
Goto queld_type_named
queld_type_japanese:
WriteRegStr HKCR "QUELDBLD.SettingFile" "" "QUELD 設定ファイル"
queld_type_named:
WriteRegStr HKCR "QUELDBLD.SettingFile\DefaultIcon" "" "$INSTDIR\queldbld.exe,0"
WriteRegStr HKCR "QUELDBLD.SettingFile\shell\open\command" "" '"$INSTDIR\queldbld.exe" "%1"'
; Explorer shows the new icon and verb without a restart.
System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
