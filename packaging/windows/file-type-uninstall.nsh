; The file type goes with the program; an extension taken over since by another program stays.
SetRegView 64
ReadRegStr $0 HKCR ".QDP70" ""
StrCmp $0 "QUELDBLD.SettingFile" 0 +2
DeleteRegKey HKCR ".QDP70"
DeleteRegKey HKCR "QUELDBLD.SettingFile"
System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
