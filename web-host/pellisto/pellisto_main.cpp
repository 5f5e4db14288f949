// pellisto: the web music player.
#include "web-host/host_main.h"

int main(int argc, char **argv) {
    return webhost::RunHost(webhost::HostKind::Pellisto(), argc, argv);
}
