// The library's main(): the program supplies ApplicationMain.

#include "ui/application.h"

int main(int argc, char* argv[]) {
    return UI_Main(argc, argv, ApplicationMain);
}
