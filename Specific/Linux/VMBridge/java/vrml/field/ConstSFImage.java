// ConstSFImage: the read-only SFImage field: width x height pixels of 1 to 4 bytes each, row by row
package vrml.field;

import vrml.BaseNode;
import vrml.Browser;

public class ConstSFImage extends vrml.ConstField {
    byte[] pixels;
    int width, height, components = 1;

    // The field of the event with that ID on the node; its value is read from the node when asked for.
    public ConstSFImage(BaseNode node, int eventID) {
        super(node, eventID);
    }

    public ConstSFImage(int width, int height, int components, byte[] pixels) {
        this.width = width;
        this.height = height;
        this.components = components;
        this.pixels = pixels == null ? null : pixels.clone();
    }

    public int getWidth() {
        if (node != null) Browser.getFieldValueSFImage(this);
        return width;
    }

    public int getHeight() {
        if (node != null) Browser.getFieldValueSFImage(this);
        return height;
    }

    public int getComponents() {
        if (node != null) Browser.getFieldValueSFImage(this);
        return components;
    }

    // The pixel bytes into value, which holds at least width * height * components bytes.
    public void getPixels(byte[] value) {
        if (node != null) Browser.getFieldValueSFImage(this);
        if (pixels != null) System.arraycopy(pixels, 0, value, 0, Math.min(pixels.length, value.length));
    }

    public String toString() {
        if (node != null) Browser.getFieldValueSFImage(this);
        return width + " " + height + " " + components;
    }
}
