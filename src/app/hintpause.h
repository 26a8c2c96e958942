// The application's hint pause: the delay before a control's hint shows.
#pragma once

void SetHintPause(int ms);
int HintPause();
