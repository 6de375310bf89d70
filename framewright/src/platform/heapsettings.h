// The C library's heap set up for a long-running program that loads and
// lets go of many large pictures: blocks of 128 KB and more are always
// mapped on their own, so that freeing one gives its memory back at once
// (by default the bar rises with every large block freed, and later ones
// fill the heap, where holes stay resident); and all threads share the one
// heap, so that the worker threads keep no heaps of their own half empty.
#pragma once

// Applies the settings once; later calls do nothing. Called before the
// first worker thread starts.
void applyHeapSettings();
