/* The consumer's "sse2" build is a name in the generated text: its vector
 * types are the compiler's generic vectors, so that the consumer builds for
 * any processor. */
#ifndef CONSUMER_VECTOR_TYPES_H
#define CONSUMER_VECTOR_TYPES_H

typedef double v2df __attribute__((vector_size(16)));
typedef float v4sf __attribute__((vector_size(16)));
typedef int v4si __attribute__((vector_size(16)));
#define IMPORT
#define CONST
#define EXPORT

#endif
