namespace pal {}
