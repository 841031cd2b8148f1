# cmake -DSOURCE=FILE -DTARGET=FILE -P windows_text.cmake
# Writes a UTF-8 text file as Notepad on every Windows reads it: with a byte order mark (without
# one, Windows 7's Notepad takes it for the ANSI code page) and CRLF line ends (with LF alone it
# shows one long line). The source stays LF, as git keeps it.
file(READ ${SOURCE} text)
string(ASCII 239 187 191 bom)
string(REPLACE "\r" "" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TARGET} "${bom}${text}")
