file(READ ${IN} TEXT)
file(WRITE ${OUT} "// Generated from schema.sql by the build; do not edit.\n#include \"data/Schema.h\"\n\nconst char *const dorvika::schemaSqlText = R\"DORVIKA_SCHEMA(${TEXT})DORVIKA_SCHEMA\";\n")
