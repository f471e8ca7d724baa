#include "core/typedefs.h"
#include "core/version.h"

#include <cstdio>

int main(int argc, char *argv[]) {
	printf("%s v%d.%d.%d.%s\n", QUARN_VERSION_NAME, QUARN_VERSION_MAJOR, QUARN_VERSION_MINOR, QUARN_VERSION_PATCH, QUARN_VERSION_STATUS);
	return 0;
}
