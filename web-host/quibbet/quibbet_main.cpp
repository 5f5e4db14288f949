// quibbet: the information window.
#include "web-host/host_main.h"

int main(int argc, char **argv) {
    return webhost::RunHost(webhost::HostKind::Quibbet(), argc, argv);
}
