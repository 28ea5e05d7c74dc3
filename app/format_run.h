// One formatting run: the whole text printed once, as one copy.
#pragma once

// False when the user stopped the run with Esc.
bool FormatRun();
