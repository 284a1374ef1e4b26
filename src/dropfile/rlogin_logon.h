#pragma once
// Board type RLOGIN: no drop file; the caller's line logs the caller on (a door server's RLogin
// connection) and names them.

// Fills the caller and the connection from COM1's logon; ends the door when COM1 has none.
void ReadRloginLogon();
