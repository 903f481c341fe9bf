# tolva_write_isa_support(<folder>): writes, from the ISA table,
#  - tolva_begin.h, the head of the public header, which enables each ISA's
#    part when the compiler targets that ISA;
#  - isa_support.h and isa_support.c: per width, the best build that the CPU
#    supports (for the dispatchers and the reports, by cpu.h's test), its
#    vector-ABI builds (TOLVA_VECTOR_ABI_BUILDS_<width>(X), which expands
#    X(<isa>, <letter>, <CPU feature>) for each) and whether the CPU runs each
#    (tolva_cpu_runs_<isa>()), the names by number (tolva_isa_identified()
#    reads the number that a stub returned), and TOLVA_FOR_EACH_WIDTH(X),
#    which expands X(<width>) for every width.
# isa_support.c is compiled without any ISA flags, so it can run anywhere.
function(tolva_write_isa_support folder)
  string(CONCAT begin "/* Public header of the Tolva example library, assembled by the build from\n"
            " * the parts that hdrgen writes: one per ISA build, each behind its macro. */\n"
            "#ifndef TOLVA_H\n#define TOLVA_H\n\n")
  foreach(header IN LISTS TOLVA_VECTOR_HEADERS)
    string(APPEND begin "#include <${header}>\n")
  endforeach()
  string(APPEND begin "\n#ifndef IMPORT\n#define IMPORT\n#endif\n#ifndef CONST\n#define CONST\n#endif\n\n"
            "/* A part is enabled where the compiler targets its ISA; the library's\n"
            " * dispatchers also enable the parts of every build they choose from. */\n")
  string(CONCAT header "/* Which ISA builds the CPU can run. */\n#ifndef TOLVA_ISA_SUPPORT_H\n#define TOLVA_ISA_SUPPORT_H\n\n"
             "extern const char *const tolva_isa_by_id[];\n"
             "/* The build whose identity number a stub returned, or null for any other value. */\n"
             "const char *tolva_isa_identified(double identity);\n")
  string(CONCAT source "#include <stddef.h>\n\n#include \"cpu.h\"\n#include \"isa_support.h\"\n\n"
             "const char *const tolva_isa_by_id[] = {\"none\"")
  set(functions "")
  set(each_width "")
  foreach(width IN LISTS TOLVA_WIDTHS)
    tolva_width_fields(${width})
    string(APPEND each_width " X(${width})")
    list(GET TOLVA_ISAS_${width} 0 base_isa)
    tolva_isa_fields(${base_isa})
    if(NOT W_SCALABLE)
      string(APPEND begin "#if defined(${ISA_MACRO}) && !defined(TOLVA_ENABLE_${width})\n#define TOLVA_ENABLE_${width}\n#endif\n")
    endif()
    list(JOIN TOLVA_ISAS_${width} " " names)
    string(APPEND header "\n/* ${W_LABEL} builds: ${names} */\n"
                         "extern const char tolva_width_label_${width}[];\n"
                         "extern const char tolva_width_isas_${width}[];\n"
                         "int tolva_best_isa_${width}(void);               /* position in the list, or -1 */\n"
                         "const char *tolva_dispatch_isa_${width}(void);   /* its name, or null */\n")
    string(APPEND functions "\nconst char tolva_width_label_${width}[] = \"${W_LABEL}\";\n"
                            "const char tolva_width_isas_${width}[] = \"${names}\";\n\n"
                            "int tolva_best_isa_${width}(void) {\n")
    set(position 0)
    set(vector_abi_builds "")
    set(runs "")
    foreach(isa IN LISTS TOLVA_ISAS_${width})
      tolva_isa_fields(${isa})
      if(isa IN_LIST TOLVA_VECTOR_ABI_ISAS)
        string(APPEND vector_abi_builds " X(${isa}, \"${ISA_LETTER}\", \"${ISA_CPU}\")")
        string(APPEND header "int tolva_cpu_runs_${isa}(void);\n")
        string(APPEND runs "\nint tolva_cpu_runs_${isa}(void) { return TOLVA_CPU_SUPPORTS(${ISA_CPU}); }\n")
      endif()
      if(NOT W_SCALABLE)
        string(APPEND begin "#if defined(${ISA_MACRO}) && !defined(${ISA_ENABLE})\n#define ${ISA_ENABLE}\n#endif\n")
      endif()
      string(APPEND source ", \"${isa}\"")
      set(test_${position} "  if (TOLVA_CPU_SUPPORTS(${ISA_CPU})) return ${position};\n")
      math(EXPR position "${position} + 1")
    endforeach()
    # Most capable first.
    while(position GREATER 0)
      math(EXPR position "${position} - 1")
      string(APPEND functions "${test_${position}}")
    endwhile()
    list(JOIN TOLVA_ISAS_${width} "\", \"" quoted)
    string(APPEND functions "  return -1;\n}\n\nconst char *tolva_dispatch_isa_${width}(void) {\n"
                            "  static const char *const names[] = {\"${quoted}\"};\n"
                            "  const int best = tolva_best_isa_${width}();\n"
                            "  return best < 0 ? NULL : names[best];\n}\n${runs}")
    string(APPEND header "/* Its vector-ABI builds: X(isa, letter, CPU feature). */\n"
                         "#define TOLVA_VECTOR_ABI_BUILDS_${width}(X)${vector_abi_builds}\n")
  endforeach()
  string(APPEND begin "\n")
  string(APPEND header "\n#define TOLVA_FOR_EACH_WIDTH(X)${each_width}\n\n#endif\n")
  string(APPEND source "};\n\nconst char *tolva_isa_identified(double identity) {\n"
                       "  const int count = (int)(sizeof tolva_isa_by_id / sizeof tolva_isa_by_id[0]);\n"
                       "  for (int id = 1; id < count; id++)\n"
                       "    if (identity == id) return tolva_isa_by_id[id];\n"
                       "  return NULL;\n}\n${functions}")
  file(CONFIGURE OUTPUT "${folder}/tolva_begin.h" CONTENT "${begin}" @ONLY)
  file(CONFIGURE OUTPUT "${folder}/isa_support.h" CONTENT "${header}" @ONLY)
  file(CONFIGURE OUTPUT "${folder}/isa_support.c" CONTENT "${source}" @ONLY)
endfunction()
