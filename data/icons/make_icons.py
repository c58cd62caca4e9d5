# Draws the program icon at the hicolor sizes; the same figure as sigilcraft.svg. Run with Debian's python3
# (python3-cairo) after changing the figure.
import os
here = os.path.dirname(os.path.abspath(__file__))
import cairo, math
def draw(size):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
    c = cairo.Context(s); c.scale(size/256, size/256)
    def rrect(x,y,w,h,r):
        c.new_sub_path(); c.arc(x+w-r,y+r,r,-math.pi/2,0); c.arc(x+w-r,y+h-r,r,0,math.pi/2)
        c.arc(x+r,y+h-r,r,math.pi/2,math.pi); c.arc(x+r,y+r,r,math.pi,1.5*math.pi); c.close_path()
    g = cairo.LinearGradient(0,12,0,244); g.add_color_stop_rgb(0,0x3d/255,0x6f/255,0xd6/255); g.add_color_stop_rgb(1,0x1f/255,0x3f/255,0x8f/255)
    rrect(12,12,232,232,44); c.set_source(g); c.fill()
    c.arc(128,128,84,0,2*math.pi); c.set_source_rgba(1,1,1,0.35); c.set_line_width(8); c.stroke()
    pts=[(128,36),(150,104),(222,104),(164,146),(186,216),(128,174),(70,216),(92,146),(34,104),(106,104)]
    c.move_to(*pts[0]); [c.line_to(*p) for p in pts[1:]]; c.close_path()
    g2 = cairo.LinearGradient(34,36,222,216); g2.add_color_stop_rgb(0,1,0xe3/255,0x8a/255); g2.add_color_stop_rgb(1,0xf0/255,0xa0/255,0x20/255)
    c.set_source(g2); c.fill_preserve(); c.set_source_rgb(0x7a/255,0x4a/255,0); c.set_line_width(4); c.set_line_join(cairo.LINE_JOIN_ROUND); c.stroke()
    s.write_to_png(f"{here}/hicolor/{size}x{size}/sigilcraft.png")
for n in (16,24,32,48,64,128,256): draw(n)
