#pragma once

// CALLINFO.BBS, board type "WC".
void ReadCallinfoBbs();
