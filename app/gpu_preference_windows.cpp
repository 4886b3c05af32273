// Hybrid laptops start a program on the integrated adapter unless the
// program asks for the discrete one: NVIDIA's (Optimus) and AMD's
// (PowerXpress) drivers look for these exported values in the .exe, as
// games export them, so the test runs on the adapter the game will use.
// They must be in the program itself: a library's exports do not count.
extern "C" {
__declspec(dllexport) unsigned long NvOptimusEnablement = 1;
__declspec(dllexport) int AmdPowerXpressRequestHighPerformance = 1;
}
