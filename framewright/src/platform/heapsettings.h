// The C library's heap set up for a long-running program that loads and
// lets go of many large pictures: blocks of 128 KB and more are always
// mapped on their own, so that freeing one gives its memory back at once.
// By default the bar rises with every large block freed, and later ones
// fill the heap, where the holes they leave stay resident.
#pragma once

// Applies the settings once; later calls do nothing. Called before the
// first worker thread starts.
void applyHeapSettings();
