#pragma once

// CHAIN.TXT, board type "WWIV".
void ReadChainTxt();
