// Main: the recorder's entry procedure.
#include "recorder/ui/recorder_program.h"

int main(int argc, char **argv) {
    return rec::RunRecorder(argc, argv);
}
