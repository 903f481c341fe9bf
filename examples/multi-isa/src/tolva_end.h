
#endif /* TOLVA_H */
