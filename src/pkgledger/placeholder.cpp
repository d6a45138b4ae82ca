// Placeholder module until the program lands.
