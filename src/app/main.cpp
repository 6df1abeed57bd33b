/*
 * Hands the arguments to runApplication and returns its exit code.
 */
#include "app/startup.h"

int main(int argc, char **argv)
{
    return kv::runApplication(argc, argv);
}
