/*
 * Hands the command line to runHandbook() and returns its result as the exit status.
 */
#include "app/startup.h"

int main(int argc, char **argv)
{
    return handbook::runHandbook(argc, argv);
}
