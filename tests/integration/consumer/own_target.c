/* A library of the consumer's own, named like one of Tolva's tools or its library. */
int consumer_own_target(void) { return 0; }
