/* Run through kwtag: helper_count becomes helper_count_sse2. */
int helper_count(void) { return 3; }
